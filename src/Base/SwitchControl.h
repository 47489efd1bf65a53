// An on/off switch: a rounded track with a white thumb that slides one pixel
// per timer tick to the side its state names. A click flips it and emits
// toggled; setToggle changes it without a signal. GUI thread only.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class SwitchControl : public QWidget {
    Q_OBJECT

public:
    explicit SwitchControl(QWidget *parent = nullptr);

    // Sets the state without emitting toggled; the thumb slides there.
    void setToggle(bool checked);
    bool isToggled() const { return m_checked; }
    // The thumb's centre as drawn now.
    double thumbX() const { return m_nX; }

    // Where the thumb's centre rests for a state on a switch of that width
    // (height 24): 12 at the left when off, width - 13 at the right when on.
    static double restingThumbX(bool checked, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onTimeout();

private:
    bool m_checked = false;
    int m_nHeight = 24;
    int m_nMargin = 0;
    double m_radius = 12.0;
    double m_nX = 12.0;
    double m_nY = 12.0;
    QColor m_checkedColor = QColor(105, 178, 252);
    QColor m_disabledColor = QColor(190, 190, 190);
    QColor m_thumbColor = Qt::white;
    QTimer m_timer;
};
