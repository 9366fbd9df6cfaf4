// The Ribbon as data: the commands of the main window's menus arranged in tabs and groups, the way
// a Ribbon would show them. Nothing draws it (the chart program leaves the Ribbon off); the model
// keeps the rules of turning menus into a Ribbon testable and ready for a view.
//
// From the menu bar, in order: the "File1" menu becomes the application menu (its visible commands
// but separators and the recent-file list); every other menu a tab captioned with its title minus
// the first "&", whose first group has the same caption and where each visible separator starts a
// new group (captioned with its hint, else its name with "_" as blanks). Every menu taken over is
// hidden. A menu inside a menu is not supported.
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenuBar;

namespace kelvara {

// A Ribbon command, a copy of a menu command's looks; trigger() runs the menu command's handler.
struct TRibbonAction {
    QString name;  // the menu command's objectName
    QString caption;
    QString hint;
    QIcon icon;
    QKeySequence shortcut;
    bool visible = true;
    bool enabled = true;
    int tag = 0;
    QPointer<QAction> source;

    void trigger() const;
};

struct TRibbonGroup {
    QString caption;
    std::vector<TRibbonAction> actions;
};

struct TRibbonTab {
    QString caption;
    std::vector<TRibbonGroup> groups;
};

class RibbonModel {
public:
    QString caption;                             // the window's title (setTitle keeps it)
    QString fileCaption;                         // the application menu's item ("&File")
    std::vector<TRibbonAction> applicationMenu;  // the File commands
    std::vector<TRibbonTab> tabs;
    QStringList recentItems;  // the file names of the recent-file list, in its order
};

// A command's Tag, the number the help dispatch goes by (a dynamic property "Tag", 0 when unset).
int ActionTag(const QAction* action);

// Builds the model from the menu bar. Raises EAssertionFailed "TODO: Found sub-menu item <caption>
// with sub-menu items." for a menu inside a menu, and for a recent-file entry whose caption lacks
// its file name; menus hidden by then stay hidden.
std::unique_ptr<RibbonModel> CreateRibbonModel(QMenuBar& menuBar);
// The same; a failure is logged as "Error creating RibbonUI: " and answers no Ribbon.
std::unique_ptr<RibbonModel> TryCreateRibbonModel(QMenuBar& menuBar);

}  // namespace kelvara
