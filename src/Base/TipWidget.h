#pragma once

// A small black tooltip window with one line of white text, placed by its
// owner (the control bar over its buttons, the conference window over the
// participant rows). It never takes the focus or the mouse. GUI thread only.

#include <QString>
#include <QWidget>

class QLabel;

class TipWidget : public QWidget {
    Q_OBJECT

public:
    explicit TipWidget(QWidget *parent = nullptr);
    ~TipWidget() override;

    void setText(QString text);
    QString text() const;

private:
    QLabel *m_label; // owned (child)
};
