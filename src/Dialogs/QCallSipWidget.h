// The call-out dialog: the moderator dials a SIP or H.323 endpoint (mode 0,
// protocol from the combo box) or a telephone number (mode 1) into the
// conference through the service's gateway. A successful dial announces the
// dialled text with sigCallSuccess and closes; a refused one shows its
// message and stays open for another try. A modal top-level window that
// deletes itself when closed. GUI thread only.
#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace Ui {
class QCallSipWidget;
}

class QCallSipWidget : public QWidget {
    Q_OBJECT

public:
    enum Mode { Sip = 0, Phone = 1 };

    QCallSipWidget(int mode, QWidget *parent = nullptr);
    ~QCallSipWidget() override;

    // What to dial for the typed text (trimmed at both ends), or nothing when
    // it cannot be dialled (CallOut::phoneDial and CallOut::sipDial): a phone
    // number as typed, separators and all; a SIP or H.323 text after the
    // protocol in lower case and ":". A refused text gets the red border.
    static std::optional<std::string> dialText(int mode, const QString &typed, const QString &protocol);

    int mode() const { return m_mode; }
    // Runs the dial rule (OK, Return or Enter).
    void dial();

signals:
    void sigCallSuccess(std::string sip);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::QCallSipWidget *ui; // owned
    int m_mode = Sip;
};
