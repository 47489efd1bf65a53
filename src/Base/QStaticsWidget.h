#pragma once

// The statistics overlay: a small frameless window over the video tile under
// the mouse, with the participant's packet loss (download and upload) and the
// resolution its video is rendered at, and, for the moderator, buttons that
// act on that participant (microphone, camera, moderator transfer, main
// screen, kick out). The conference window builds one, moves it from tile to
// tile and relays the main window's statistics reports to slotStat. GUI
// thread only.

#include <QWidget>

#include <map>
#include <string>
#include <utility>

namespace Ui {
class QStaticsWidget;
}

class QEvent;

class QStaticsWidget : public QWidget {
    Q_OBJECT

public:
    explicit QStaticsWidget(QWidget *parent = nullptr);
    ~QStaticsWidget() override;

    void setPacketLoss(int download, int upload);
    void setResolution(int width, int height);
    // The participant whose tile the overlay describes now; the packet loss
    // shows that participant's last report (0 % before the first).
    void setUserJid(std::string userJid);
    std::string userJid() const { return m_userJid; }
    // Shows the overlay; the moderator also gets the action buttons (on the
    // own tile without transfer and kick out) and at least the height that
    // holds them, whatever height a participant's placement left.
    void showStatics(bool isModerator);
    // Reads the shown participant's mute state and sets the button icons.
    void updateMuteStatus();
    void setAudioIcon(bool mute);
    void setVideoIcon(bool mute);

public slots:
    // A statistics report (the main window's sigStat): packet loss of the
    // participant `userJid` (matched by the resource of the address).
    void slotStat(std::string userJid, int download, int upload);
    // The own microphone or camera changed elsewhere: icons of the own tile.
    void slotMuteAudio(bool mute);
    void slotMuteVideo(bool mute);

signals:
    void sigMuteAudio(bool mute);
    void sigMuteVideo(bool mute);
    void sigLeaveStaticsWidget();
    void sigTransferModerator(std::string userjid);

protected:
    void leaveEvent(QEvent *event) override;

private:
    void onAudio();
    void onVideo();
    void onTransfer();
    void onShowscreen();
    void onKickout();
    bool isOwnTile() const;
    // False, with a log line, when the overlay shows no participant (a
    // tile that nobody fills): its buttons then send nothing.
    bool hasParticipant(const char *action) const;

    std::string m_userJid;
    bool m_audioMuted = false;
    bool m_videoMuted = false;
    // Last packet loss (download, upload) by participant resource.
    std::map<std::string, std::pair<int, int>> m_lastStats;
    Ui::QStaticsWidget *ui; // owned
};
