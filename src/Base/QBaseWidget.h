#pragma once

// A plain widget that reports a release of the left mouse button over it as
// sigClicked(). GUI thread only.

#include <QWidget>

class QBaseWidget : public QWidget {
    Q_OBJECT

public:
    explicit QBaseWidget(QWidget *parent = nullptr);

signals:
    void sigClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
