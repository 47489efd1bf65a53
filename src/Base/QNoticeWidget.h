#pragma once

// A toast notice in the upper right corner of the conference window: one of
// fourteen fixed texts, hidden after two seconds. Its owner deletes it when
// sigCloseWidget arrives; the notice never deletes itself. GUI thread only.

#include <QRect>
#include <QWidget>

namespace Ui {
class QNoticeWidget;
}

class QNoticeWidget : public QWidget {
    Q_OBJECT

public:
    // Builds the notice of `type` (0 to 13; any other type has no content
    // text) as the index-th notice of the corner of `area` and starts its timer.
    QNoticeWidget(int index, int type, QRect area, QWidget *parent = nullptr);
    ~QNoticeWidget() override;

    // The content text of a notice type, translated.
    static QString noticeText(int type);
    // Where the index-th notice of the given size stands in area.
    static QPoint noticePosition(const QRect &area, const QSize &size, int index);

    static constexpr int kTimeoutMs = 2000;
    static constexpr int kWidth = 300; // the form's fixed width
    // The program's own notice (the others come from the service): the
    // window that the user shared was closed, so the share has ended.
    static constexpr int kSharedWindowClosed = 13;

signals:
    void sigCloseWidget(QNoticeWidget *widget);

public slots:
    // The notice keeps the text it was built with.
    void slotTranslatorLanguage();
    void slotTimeout();

private:
    Ui::QNoticeWidget *ui; // owned
};
