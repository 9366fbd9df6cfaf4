/*
 * Shows a MailHost as a Qt window with the selected messages, rows of command buttons and an
 * output pane. The message list is filled once, in the constructor, while Rebuild makes the rows
 * anew from the host's ribbons and command bars. Buttons keep no pointer to the host's controls:
 * each holds a text key, which Click passes to the host to look up. Click does not refresh the
 * rows, so they show the state of the last Rebuild.
 */
#include "mailhost/gui/HostWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include "mailhost/MailHost.h"

namespace kelvara::mailhost {

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

HostWindow::HostWindow(MailHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setWindowTitle(QStringLiteral("kvr-mailhost - Outlook %1").arg(Text(host.App().Version())));
    auto* layout = new QVBoxLayout(this);

    auto* messages = new QGroupBox(tr("Selected messages"), this);
    auto* messageLayout = new QVBoxLayout(messages);
    auto* list = new QListWidget(messages);
    for (const auto& item : host.App().ActiveExplorer().Selected().Items) {
        list->addItem(Text(item->SenderName() + "  -  " + item->Subject()));
    }
    if (list->count() == 0) list->addItem(tr("(no message selected: --mail file.eml)"));
    list->setMaximumHeight(90);
    messageLayout->addWidget(list);
    layout->addWidget(messages);

    auto* commands = new QWidget(this);
    commands_ = new QVBoxLayout(commands);
    commands_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(commands);

    output_ = new QPlainTextEdit(this);
    output_->setReadOnly(true);
    output_->setPlaceholderText(tr("What the host prints shows here."));
    layout->addWidget(output_, 1);
    // Needs commands_, so it comes after that layout is made.
    Rebuild();
    resize(640, 480);
}

void HostWindow::AddOutput(const QString& line)
{
    // appendPlainText starts a new paragraph itself, so a final line end would leave a blank line.
    // Only one is removed: "a\n" becomes "a".
    output_->appendPlainText(line.endsWith('\n') ? line.chopped(1) : line);
}

void HostWindow::Click(const std::string& key)
{
    // Printed first, so that the echo stands above whatever the click makes the host print.
    AddOutput(QStringLiteral("[click] ") + Text(key));
    host_.Click(key);
}

void HostWindow::Rebuild()
{
    // takeAt hands over the layout item, and deleting that does not delete its widget, so both are
    // deleted; a box takes its buttons with it. This happens at once, not through deleteLater, so
    // Rebuild must not run inside the clicked signal of one of these buttons.
    while (QLayoutItem* item = commands_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& ribbon : host_.Ribbons()) {
        pugi::xml_document document;
        // A ribbon with no markup, or with markup that does not parse, gets no row.
        if (ribbon.markup.empty() || !document.load_string(ribbon.markup.c_str())) continue;
        auto* box = new QGroupBox(tr("Ribbon %1").arg(Text(ribbon.ribbonId)));
        auto* row = new QHBoxLayout(box);
        // Matches elements of whatever name and depth that have an onAction attribute, so controls
        // nested in groups or menus end up side by side in one row.
        for (const pugi::xpath_node& node : document.select_nodes("//*[@onAction]")) {
            const std::string id = node.node().attribute("id").value();
            const std::string label = node.node().attribute("label").value();
            // A missing attribute reads as empty, so a control without a fixed label shows its id.
            // The click uses the id in both cases.
            auto* button = new QPushButton(Text(label.empty() ? id : label), box);
            button->setToolTip(Text(id));
            connect(button, &QPushButton::clicked, this, [this, id] { Click(id); });
            row->addWidget(button);
        }
        row->addStretch();
        commands_->addWidget(box);
    }
    const auto addBars = [this](CommandBars& bars, const QString& window) {
        for (const auto& bar : bars.Bars()) {
            if (!bar->Visible()) continue;
            auto* box = new QGroupBox(tr("%1 command bar \"%2\"").arg(window, Text(bar->Name())));
            // The layout installs itself on the box. AddControls relies on finding it through
            // row->layout(), and the cast below relies on its being a QHBoxLayout.
            new QHBoxLayout(box);
            AddControls(box, bar->Controls());
            static_cast<QHBoxLayout*>(box->layout())->addStretch();
            commands_->addWidget(box);
        }
    };
    addBars(host_.App().ActiveExplorer().Bars(), tr("Explorer"));
    if (Inspector* inspector = host_.App().ActiveInspector()) addBars(inspector->Bars(), tr("Inspector"));
    // The label counts as a row, so the next Rebuild removes it like the others.
    if (commands_->count() == 0) commands_->addWidget(new QLabel(tr("No add-in gave any ribbon or command-bar control.")));
}

void HostWindow::AddControls(QWidget* row, CommandBarControls& controls)
{
    // An entry without a button must have a popup, because the second branch uses it unchecked.
    for (const auto& entry : controls.Entries()) {
        if (entry.button) {
            if (!entry.button->Visible()) continue;
            auto* button = new QPushButton(Text(entry.button->Caption()), row);
            const std::string tag = entry.button->Tag();
            // The tag is preferred as key and the caption serves when there is none. The key is
            // captured by value, so the click does not depend on this entry still existing.
            const std::string key = tag.empty() ? entry.button->Caption() : tag;
            connect(button, &QPushButton::clicked, this, [this, key] { Click(key); });
            row->layout()->addWidget(button);
        } else if (entry.popup->Type() == olk::msoControlPopup && entry.popup->Visible()) {
            auto* button = new QToolButton(row);
            button->setText(Text(entry.popup->Caption()));
            button->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(button);
            for (const auto& inner : entry.popup->Controls().Entries()) {
                // Only buttons directly inside the pop-up are shown; a pop-up nested in it is
                // skipped.
                if (!inner.button || !inner.button->Visible()) continue;
                const std::string tag = inner.button->Tag();
                const std::string key = tag.empty() ? inner.button->Caption() : tag;
                // Hidden buttons were skipped above, so a group start draws a line only between
                // two visible entries and never at the top of the menu.
                if (inner.button->BeginGroup() && !menu->isEmpty()) menu->addSeparator();
                menu->addAction(Text(inner.button->Caption()), this, [this, key] { Click(key); });
            }
            button->setMenu(menu);
            row->layout()->addWidget(button);
        }
    }
}

}  // namespace kelvara::mailhost
