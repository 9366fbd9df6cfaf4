/*
 * Reads the menu bar once into a RibbonModel, hiding each top-level menu as it is taken over.
 * Captions, icons and states are copies that do not follow later changes of the menus; only
 * trigger() goes back to the live QAction. CreateRibbonModel lets failures through, and
 * TryCreateRibbonModel turns them into a null result.
 */
#include "shell/gui/RibbonModel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Common/Logging.h"
#include "platform/Exception.h"
#include "shell/gui/DefaultForm_p.h"

namespace kelvara {

namespace {

TRibbonAction RibbonAction(QAction* item)
{
    // The values follow the order of TRibbonAction's fields; a field added there needs its value
    // at the same place here.
    return {item->objectName(), item->text(),     item->statusTip(), item->icon(), item->shortcut(),
            item->isVisible(),  item->isEnabled(), ActionTag(item),   item};
}

// A separator's group caption: its hint, else its name read as words ("More_help" "More help").
QString GroupCaption(const QAction* separator)
{
    if (!separator->statusTip().isEmpty())
        return separator->statusTip();
    return QString(separator->objectName()).replace('_', ' ').trimmed();
}

void AssertNoSubMenu(const QAction* item)
{
    if (item->menu())
        RaiseAssertionFailed("TODO: Found sub-menu item " + item->text().toStdString() + " with sub-menu items.",
                             __FILE__, __LINE__);
}

}  // namespace

void TRibbonAction::trigger() const
{
    // source is a QPointer and turns null when the menu command is deleted; triggering then does
    // nothing.
    if (source)
        source->trigger();
}

int ActionTag(const QAction* action)
{
    return action->property("Tag").toInt();
}

std::unique_ptr<RibbonModel> CreateRibbonModel(QMenuBar& menuBar)
{
    auto model = std::make_unique<RibbonModel>();
    QMenu* recentFiles = nullptr;
    for (QAction* top : menuBar.actions()) {
        QMenu* menu = top->menu();
        // An entry of the bar without a menu is left out of the model and stays visible.
        if (!menu)
            continue;
        if (menu->objectName() == "File1") {
            model->fileCaption = menu->title();
            for (QAction* item : menu->actions()) {
                // Tested before visibility and before AssertNoSubMenu: the list is read even when
                // hidden, and it is the one sub-menu that does not raise.
                if (item->menu() && item->menu()->objectName() == "Recentfiles1") {
                    recentFiles = item->menu();
                    continue;
                }
                if (!item->isVisible() || item->isSeparator())
                    continue;
                AssertNoSubMenu(item);
                model->applicationMenu.push_back(RibbonAction(item));
            }
        } else {
            TRibbonTab tab{QString(menu->title()).remove(menu->title().indexOf('&'), 1), {}};
            // Gives groups.back() a target for commands that precede the first separator. The
            // group stays empty if the menu starts with one.
            tab.groups.push_back({tab.caption, {}});
            for (QAction* item : menu->actions()) {
                if (!item->isVisible())
                    continue;
                if (item->isSeparator()) {
                    tab.groups.push_back({GroupCaption(item), {}});
                    continue;
                }
                AssertNoSubMenu(item);
                tab.groups.back().actions.push_back(RibbonAction(item));
            }
            model->tabs.push_back(std::move(tab));
        }
        // Reached only after the whole menu is read, so a menu that raises is itself still
        // visible.
        top->setVisible(false);
    }
    if (recentFiles) {
        for (const QAction* entry : recentFiles->actions()) {
            // The entry's hint supplies the file name; the check makes sure the caption shows that
            // same name, in the form MenuText gives it.
            KELVARA_ASSERT(entry->text().contains(MenuText(entry->statusTip())),
                           "recent-file entry without its file name: " + entry->text().toStdString());
            model->recentItems.push_back(entry->statusTip());
        }
    }
    return model;
}

std::unique_ptr<RibbonModel> TryCreateRibbonModel(QMenuBar& menuBar)
{
    try {
        return CreateRibbonModel(menuBar);
    } catch (const std::exception& e) {
        // Exceptions not derived from std::exception still reach the caller.
        LogError(lvError, "Error creating RibbonUI: ", e);
        return nullptr;
    }
}

}  // namespace kelvara
