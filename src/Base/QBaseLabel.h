#pragma once

// A side-bar entry: an icon above a text, both buttons, reporting a click on
// either or a mouse release over the entry as clicked(). GUI thread.

#include <QLabel>

class QPushButton;
class QVBoxLayout;

class QBaseLabel : public QLabel {
    Q_OBJECT

public:
    explicit QBaseLabel(QWidget *parent = nullptr);
    ~QBaseLabel() override;

    void setIconAndText(const QString &iconPath, const QString &text);
    // The selected icon and the accent colour, or the normal icon and black.
    void setSelected(const QString &normalIconPath, const QString &selectedIconPath, bool selected);
    void setLabelText(const QString &text);

    QPushButton *iconButton() const { return m_btnIcon; }
    QPushButton *textButton() const { return m_btnText; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPushButton *m_btnIcon; // owned by this widget
    QPushButton *m_btnText; // owned by this widget
    QVBoxLayout *m_layout;  // owned by this widget
};
