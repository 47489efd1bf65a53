#pragma once

// The translucent dark overlay with one centred text that the conference view
// shows over a video tile under the mouse. GUI thread.

#include <QString>
#include <QWidget>

class QLabel;

class QBaseMaskWidget : public QWidget {
    Q_OBJECT

public:
    explicit QBaseMaskWidget(QWidget *parent = nullptr);
    ~QBaseMaskWidget() override;

    // A new text is shown over (0, 0, width, height); the same text again is
    // re-placed only when the width changed.
    void setMaskText(int width, int height, const QString &text);
    // Kept for the conference view's calls; changes nothing.
    void setState(int state);

    QLabel *textLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label; // owned by this widget
    QString m_text;
    int m_width = -1; // width of the last re-placement for an unchanged text; none yet
};
