#pragma once

// The contacts search field: a framed field that holds a search glyph, the
// edit that takes the text and a clear button, and reports every change of
// that text. The outer line edit only frames the others; its own text is
// never used. GUI thread only.

#include <QLineEdit>

class QHBoxLayout;
class QPushButton;

class QBaseSearchLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit QBaseSearchLineEdit(QWidget *parent = nullptr);
    ~QBaseSearchLineEdit() override;

    QLineEdit *edit() const { return m_edit; }
    QPushButton *clearButton() const { return m_btnClear; }

signals:
    // The inner edit's text, untrimmed, on every change (typing, the clear
    // button, the program).
    void sigTextChanged(QString text);

public slots:
    void slotTranslatorLanguage();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QHBoxLayout *m_layout;    // set on the field
    QPushButton *m_btnSearch; // child
    QLineEdit *m_edit;        // child
    QPushButton *m_btnClear;  // child
};
