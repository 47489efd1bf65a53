#include "QBaseSearchLineEdit.h"

QBaseSearchLineEdit::QBaseSearchLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName("searchLineEdit");
    setPlaceholderText(tr("contacts search"));
    setClearButtonEnabled(true);
    setMinimumHeight(30);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { emit sigTextChanged(text); });
}

QBaseSearchLineEdit::~QBaseSearchLineEdit() = default;
