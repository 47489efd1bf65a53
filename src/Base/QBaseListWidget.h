#pragma once

// The list base of the meeting lists: a QListWidget without a frame that
// scrolls by pixel, so that rows of their own height scroll smoothly, and
// follows the mouse. GUI thread only.

#include <QListWidget>

class QBaseListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit QBaseListWidget(QWidget *parent = nullptr);
    ~QBaseListWidget() override;
};
