// One tile of the share picker: a thumbnail of a screen or a window, and for
// a window its icon and title below it. Lives on the GUI thread.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <string>

namespace Ui {
class ScreenItem;
}

class ScreenItem : public QWidget {
    Q_OBJECT

public:
    // sourceId: the capture source's id cut to 32 bits. A screen tile shows
    // its thumbnail alone.
    ScreenItem(int sourceId, bool isScreen, QWidget *parent = nullptr);
    ~ScreenItem() override;

    int sourceId() const { return m_sourceId; }
    // A 2 px blue border and a bold caption, or neither.
    void setSelected(bool selected);
    // The title (UTF-8, shown as plain text) is elided on the right when it
    // is at least 60 % of the tile's inner width wide; the icon is shown
    // unscaled.
    void setTitleAndIcon(std::string title, QPixmap icon);
    void setImage(QPixmap image);

    Ui::ScreenItem *form() const { return ui; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::ScreenItem *ui; // owned
    int m_sourceId;
};
