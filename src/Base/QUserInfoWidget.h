#pragma once

// One row of the conference view's participant list: nickname, moderator
// mark, client type, and the microphone, camera, transfer-moderator and
// kick-out buttons. On the own row the mute buttons switch the own
// microphone and camera; on the others they are the moderator's remote mute.
// Every remote action asks first and checks the moderator role at the click
// and again at the answer. GUI thread only.

#include <QPoint>
#include <QWidget>

#include <string>

namespace Ui {
class QUserInfoWidget;
}

class QEvent;

class QUserInfoWidget : public QWidget {
    Q_OBJECT

public:
    QUserInfoWidget(std::string userJid, std::string nickname, bool isSelf, bool isModerator, bool videoMuted,
                    bool audioMuted, QWidget *parent = nullptr);
    ~QUserInfoWidget() override;

    // The participant's presence arrived again.
    void updateStatus(bool isModerator, bool videoMuted, bool audioMuted);
    void setNickname(std::string nickname);
    std::string getUserJid() const { return m_userJid; }
    // Shows or hides the moderator mark (and remembers it as the role shown).
    void setModeratorMark(bool isModerator);
    // This user became moderator / stopped being moderator.
    void enableModeratorActions();
    void disableModeratorActions();

    // The client-type icon for an address (empty: none).
    static QString clientTypeIcon(const std::string &userJid);

    // State as shown.
    bool isSelf() const { return m_isSelf; }
    bool isModeratorShown() const { return m_isModerator; }
    bool isAudioMuted() const { return m_audioMuted; }
    bool isVideoMuted() const { return m_videoMuted; }

public slots:
    void slotMuteAudio(bool mute);
    void slotMuteVideo(std::string label, bool mute);

signals:
    void sigMuteAudio(bool mute);
    void sigMuteVideo(bool mute);
    void sigTransferModerator(std::string userJid);
    void sigEnterWidget(std::string name, QPoint point);
    void sigLeaveWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onMuteAudio();
    void onMuteVideo();
    void onTransferModerator();
    void onKickout();
    void showNickname(const std::string &nickname);

    Ui::QUserInfoWidget *ui; // owned
    int m_nameWidth = 85;
    std::string m_userJid;
    std::string m_nickname;
    bool m_isSelf;
    bool m_isModerator;
    bool m_videoMuted;
    bool m_audioMuted;
};
