#pragma once

// The contacts search field: a line edit with a placeholder and a clear
// button that reports every change of its text. GUI thread only.

#include <QLineEdit>

class QBaseSearchLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit QBaseSearchLineEdit(QWidget *parent = nullptr);
    ~QBaseSearchLineEdit() override;

signals:
    void sigTextChanged(QString text);
};
