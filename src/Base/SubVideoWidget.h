// One video tile of the conference window: renders a participant's camera
// stream into its own native child window through the SDK facade (the media
// engine draws there directly), with a placeholder picture for a muted or
// telephone participant and a hover mask with the nickname.
// Lives on the GUI thread.
#pragma once

#include <QWidget>

#include <TavroInterface.h> // render_info

#include <string>

class QLabel;
class QBaseMaskWidget;

namespace Ui {
class SubVideoWidget;
}

class SubVideoWidget : public QWidget {
    Q_OBJECT

public:
    explicit SubVideoWidget(QWidget *parent = nullptr);
    ~SubVideoWidget() override;

    // Assigns the stream and starts rendering it, unless the label is the
    // one already shown (then only the mute flag is applied). No render for
    // a muted or empty stream or a telephone participant.
    void showVideo(std::string label, bool muted);
    void setUserInfo(std::string userJid, std::string nickname, int index);
    // Swaps the video and the placeholder; the render keeps running.
    void setVideoMuted(bool muted);
    // Stops the render, forgets the participant and hides the tile.
    void hideWidget();
    void resetGeometry(int x, int y, int width, int height, bool strip);
    void showMask();
    void hideMask();

    std::string getUserJid() const { return m_userJid; }
    std::string getNickname() const { return m_nickname; }
    std::string getLabel() const { return m_target.label; }
    uint32_t getRenderId() const { return m_target.renderId; }
    int getIndex() const { return m_index; }
    bool hasStream() const { return m_hasStream; }
    bool isVideoMuted() const { return m_videoMuted; }
    // The native window the engine renders into; 0 until the tile first
    // renders.
    tavro_window getWindow() const { return m_target.window; }

signals:
    // Global top-left corner and width of the tile, when its mask shows.
    void sigEnterWidget(int x, int y, int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setPlaceholderPixmap(const QString &resource);

    Ui::SubVideoWidget *ui;    // owned
    std::string m_userJid;     // participant shown
    std::string m_nickname;    // shown in the hover mask
    render_info m_target;      // render id (0: none), label, native window
    int m_index = -1;          // index in the current layout; -1: not placed
    bool m_videoMuted = false; // placeholder shown instead of the video
    bool m_hasStream = false;  // a stream is assigned
    QLabel *m_placeholder;     // child
    QBaseMaskWidget *m_mask;   // child
};
