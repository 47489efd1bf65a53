#pragma once

// The contacts panel: a title bar with the group's name, a count and a
// drop-down glyph above the list of contact rows. A press on the panel (in
// practice its bar) folds the list away to the 40 high bar or shows it
// again at its last height. GUI thread only.

#include <QString>
#include <QWidget>

namespace Ui {
class QBaseContactsWidget;
}

class QListWidget;

class QBaseContactsWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBarHeight = 40;

    QBaseContactsWidget(QString title, QString countText, bool expanded, QWidget *parent = nullptr);
    ~QBaseContactsWidget() override;

    QListWidget *listWidget() const;
    void setBarVisible(bool visible);
    bool isBarVisible() const;
    void setMaxHeight(int height);
    int maxHeight() const { return m_maxHeight; }
    // List height = height and panel height = height + 40, both capped by
    // the maximum (list at most maximum - 40, panel at most maximum). The
    // panel's expanded height follows, also while it is collapsed.
    void setListHeight(int height);
    // "%1/%2" of the two numbers.
    void setCount(int shown, int total);
    QString countText() const;
    QString nameText() const;
    bool isExpanded() const { return m_isExpanded; }

public slots:
    void slotTranslatorLanguage();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showExpanded();

    Ui::QBaseContactsWidget *ui; // owned
    QString m_title;
    bool m_isExpanded;
    int m_maxHeight = QWIDGETSIZE_MAX; // until the main window's first setMaxHeight
    int m_height = kBarHeight;         // the panel's height when expanded
    int m_total = 0;
};
