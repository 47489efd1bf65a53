#pragma once

// A one-line label for outside text that may be too long for its place: the
// text is drawn cut at the right with "…" when it is wider than the label,
// and then the whole text is its tooltip. text() keeps the whole text, and
// the label asks its layout for room for it but can be made narrower.
// GUI thread only.

#include <QLabel>
#include <QString>

class QBaseElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit QBaseElidedLabel(QWidget *parent = nullptr);
    ~QBaseElidedLabel() override;

    // The text as it is drawn at the label's width: whole, or cut with "…".
    QString shownText() const;
    // `text` as a tool tip that shows it as written, never as markup.
    static QString plainToolTip(const QString &text);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect textArea() const;
    void updateToolTip();
};
