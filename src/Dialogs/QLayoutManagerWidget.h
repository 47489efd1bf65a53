// The layout dialog: the moderator picks the layout of every client
// (Surround: the master screen above a row of sub videos; Tiles: a grid) and
// who fills each position, or whether it polls through the participants.
// Nothing changes locally: OK sends the layout and the selection to the
// service, and the view follows the service's stage notification. A modal
// top-level window that deletes itself when closed. GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QPickCandiateWidget;

namespace Ui {
class QLayoutManagerWidget;
}

class QLayoutManagerWidget : public QWidget {
    Q_OBJECT

public:
    explicit QLayoutManagerWidget(QWidget *parent = nullptr);
    ~QLayoutManagerWidget() override;

    // Shows the dialog, then builds the pickers of the current tab (after
    // show, so that the Tiles grid uses the real size of its area).
    void showLayout();

    // 0 Surround, 1 Tiles: the tab shown, whose pickers are built.
    int tabIndex() const { return m_tabIndex; }
    const std::vector<QPickCandiateWidget *> &pickers() const { return m_pickers; }

public slots:
    // The service announced new positions: the pickers are built again when
    // their number changed (unsent choices are lost then).
    void slotUpdateLayout();

private:
    void clearPickers();
    void buildPickers();
    void addSurroundRow(int count, QHBoxLayout *layout);
    void addTilesGrid();
    void addTiles(int count, int width, int height, int rows, int cols);
    QPickCandiateWidget *createPicker(QString title, QString userId, bool polling);
    QString getParticipantId(int index) const;
    static bool storedPolling(int position);
    void onPickerChanged(QPickCandiateWidget *picker, const QString &endpoint);
    void onTabChanged(int index);
    void onOk();

    Ui::QLayoutManagerWidget *ui; // owned
    int m_tabIndex = 0;
    std::vector<QPickCandiateWidget *> m_pickers; // owned, in creation order
    QHBoxLayout *m_mainLayout = nullptr;          // on mainscreenWidget
    QHBoxLayout *m_subLayout = nullptr;           // on subVideoWidget
};
