#pragma once

// A label that clips its picture to a circle (the user's avatar). A text,
// such as an icon-font glyph, is drawn as a plain label draws it. Reports
// every mouse press on it. GUI thread only.

#include <QLabel>
#include <QPixmap>

class QRoundLabel : public QLabel {
    Q_OBJECT

public:
    explicit QRoundLabel(QWidget *parent = nullptr);
    ~QRoundLabel() override;

    // The picture shown inside the circle; a null pixmap shows the text again.
    void setRoundPixmap(const QPixmap &pixmap);
    QPixmap roundPixmap() const { return m_pixmap; }

signals:
    // A mouse press on the label (not passed on to the label).
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};
