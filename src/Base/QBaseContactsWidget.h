#pragma once

// The contacts panel: a bar with the group's name, a count and a drop-down
// glyph above a list of contact rows. A press on the panel (its bar) folds
// the list away or shows it again. GUI thread only.

#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QToolButton;

class QBaseContactsWidget : public QWidget {
    Q_OBJECT

public:
    QBaseContactsWidget(QString name, QString countText, bool expanded, QWidget *parent = nullptr);
    ~QBaseContactsWidget() override;

    QListWidget *listWidget() const { return m_listWidget; }
    void setBarVisible(bool visible);
    bool isBarVisible() const;
    void setMaxHeight(int height);
    int maxHeight() const { return m_maxHeight; }
    // List height = height and panel height = height + 40, both capped by
    // the maximum (list at most maximum - 40, panel at most maximum).
    void setListHeight(int height);
    void setCount(int shown, int total);
    QString countText() const;
    QString nameText() const;
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_bar;            // child
    QToolButton *m_btnDrop;    // child of the bar
    QLabel *m_lblName;         // child of the bar
    QLabel *m_lblCount;        // child of the bar
    QListWidget *m_listWidget; // child
    bool m_expanded;
    int m_maxHeight = QWIDGETSIZE_MAX;
};
