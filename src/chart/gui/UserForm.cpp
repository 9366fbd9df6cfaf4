#include "chart/gui/UserForm.h"

#include "shell/StringLoader.h"
#include "shell/gui/FormTranslation.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kelvara {

namespace {

QLineEdit* AddField(QWidget* panel, QVBoxLayout* layout, const char* caption, const char* labelName,
                    const char* editName)
{
    auto* label = new QLabel(caption, panel);
    label->setObjectName(labelName);
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(editName);
    edit->setFixedWidth(313);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

}  // namespace

TuserForm::TuserForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("userForm");
    setWindowTitle("User Information");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("HelpContext", HelpContext);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* fields = new QVBoxLayout(panel);
    Name = AddField(panel, fields, "&Name", "Label1", "Name");
    fields->addSpacing(6);
    Location = AddField(panel, fields, "&Location", "Label2", "Location");

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // A single fixed border: the dialog keeps the size its fields give it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    LoadForm(GetStringLoader(), this);

    // Centred on the desktop, whichever window owns it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

// The name shown first is often the placeholder "Me": typing replaces it, as in any edit box the
// keyboard enters by Tab.
void TuserForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Name->setFocus();
    Name->selectAll();
}

}  // namespace kelvara
