// The main window's menus and tool bar, the dispatch of their Tags to the manual and the web, the
// editing commands and the Ribbon built from the menus.
#include "shell/gui/DefaultForm.h"
#include "shell/gui/DefaultForm_p.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

#include "Common/Logging.h"
#include "Common/SettingsBase.h"
#include "CommonUtils/CommonUtils.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/ShellOpen.h"
#include "shell/StringLoader.h"
#include "shell/gui/About.h"
#include "shell/gui/HelpPicture.h"
#include "shell/gui/RibbonModel.h"
#include "shell/gui/TipOfTheDay.h"

namespace kelvara {

namespace {

// The action belongs to owner, not to the menu, so removing it from the menu does not delete it.
// The object name is the one the language files use. The hint becomes the status tip.
QAction* MenuItem(QObject* owner, QMenu* menu, const char* name, const char* caption, const char* hint = "")
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(name);
    action->setStatusTip(QString::fromUtf8(hint));
    menu->addAction(action);
    return action;
}

// A line only: its hint names the group that follows (the Ribbon's group caption), never shown.
QAction* Separator(QObject* owner, QMenu* menu, const char* name, const char* hint = "")
{
    // Built as a named item with an empty caption, so that it has an object name and a status tip;
    // a separator made by QMenu::addSeparator would have neither.
    QAction* action = MenuItem(owner, menu, name, "", hint);
    action->setSeparator(true);
    return action;
}

// QObject has no such member, so the number is kept as a dynamic property, which TagOf reads back.
void SetTag(QObject* component, int tag)
{
    component->setProperty("Tag", tag);
}

// A null component and one never given a Tag both yield 0, because an unset property converts to
// 0. In Usermanual1Click that means the contents page.
int TagOf(const QObject* component)
{
    return component ? component->property("Tag").toInt() : 0;
}

// The menu bar takes the keyboard focus while its menus are used from the keyboard (Alt, Alt+E).
// The control that had the focus is told only once the focus goes on elsewhere: an edit in progress
// (the grid's editor) stays open with its selection, so that the Edit menu's commands reach it,
// and gets the keyboard back when the menu closes.
class TMenuBarFocusKeeper final : public QObject {
public:
    explicit TMenuBarFocusKeeper(QMenuBar* menuBar) : QObject(menuBar), menuBar_(menuBar)
    {
        // The filter sits on the application, since any control of the program may be the one that
        // loses the focus to the menu bar.
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt has already moved the focus when it sends FocusOut, so focusWidget() names the menu
        // bar here. The event type is tested first because the cast to QFocusEvent is valid only
        // for focus events.
        if (event->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason ||
            QApplication::focusWidget() != menuBar_ || !watched->isWidgetType() || watched == menuBar_)
            return false;
        left_ = static_cast<QWidget*>(watched);
        // Returning true swallows the event: the control goes on as if it still had the focus,
        // until focusChanged settles the matter.
        return true;
    }

private:
    void focusChanged(QWidget* now)
    {
        // The signal that follows the swallowed event reports the menu bar itself as the new
        // focus; it must not end the wait.
        if (!left_ || now == menuBar_)
            return;
        // left_ is cleared before the event is sent, so a focus change caused by the control's own
        // handler finds nothing pending and cannot deliver the event twice.
        const QPointer<QWidget> left = std::exchange(left_, nullptr);
        // Focus back on the same control needs no FocusOut. Any other target, or none at all (now
        // is null), delivers the one held back. Its reason is not MenuBarFocusReason, so
        // eventFilter lets it pass.
        if (left && now != left) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(left, &out);
        }
    }

    QMenuBar* menuBar_;
    // A QPointer, because the control may be destroyed while a menu is open; it then reads as null
    // and no event is sent.
    QPointer<QWidget> left_;
};

}  // namespace

// ToolBar1 must exist already, since the buttons at the end are added to it. Within the method the
// order matters too: the edit actions come before the menu items copied from them, and the menu
// icons before the tool buttons that take them over.
void TdefaultForm::buildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    setMenuBar(MainMenu1);
    // The menu bar is its parent and deletes it, so no pointer is kept.
    new TMenuBarFocusKeeper(MainMenu1);
    // A command may raise, as openFile does, and Qt does not support exceptions leaving a slot, so
    // the call goes through RunGuarded.
    const auto handler = [this](QAction* action, void (TdefaultForm::*method)()) {
        connect(action, &QAction::triggered, this, [this, method] { RunGuarded([this, method] { (this->*method)(); }); });
    };
    // The action passes itself as the sender: its Tag selects the command, and its object name
    // becomes the tracking source of the page opened.
    const auto help = [this](QAction* action, int tag) {
        SetTag(action, tag);
        connect(action, &QAction::triggered, this, [this, action] { RunGuarded([this, action] { Usermanual1Click(action); }); });
    };
    QStyle* style = this->style();

    File1 = MainMenu1->addMenu("&File");
    File1->setObjectName("File1");
    File1->setProperty("HelpContext", 220);
    Open1 = MenuItem(this, File1, "Open1", "&Open...", "Open a Fenwick settings file");
    Open1->setShortcut(QKeySequence::Open);
    Open1->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    handler(Open1, &TdefaultForm::Open1Click);
    Recentfiles1 = new QMenu("&Recent files", File1);
    Recentfiles1->setObjectName("Recentfiles1");
    // A submenu and the action that shows it in File are two objects, so each gets a name of its
    // own.
    Recentfiles1->menuAction()->setObjectName("Recentfiles1Item");
    // Disabled while the list is empty; rebuildRecentMenu sets the state again whenever the list
    // changes.
    Recentfiles1->setEnabled(false);
    File1->addMenu(Recentfiles1);
    Save1 = MenuItem(this, File1, "Save1", "&Save", "Save a Fenwick settings file");
    Save1->setShortcut(QKeySequence::Save);
    Save1->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    handler(Save1, &TdefaultForm::Save1Click);
    Saveas1 = MenuItem(this, File1, "Saveas1", "Save as...", "Save current Fenwick settings to a new file");
    handler(Saveas1, &TdefaultForm::Saveas1Click);
    Sendto1 = MenuItem(this, File1, "Sendto1", "Send to...");
    handler(Sendto1, &TdefaultForm::Sendto1Click);
    N2 = Separator(this, File1, "N2");
    Exit1 = MenuItem(this, File1, "Exit1", "E&xit", "Close this program");
    Exit1->setShortcut(QKeySequence("Alt+F4"));
    handler(Exit1, &TdefaultForm::Exit1Click);

    // The edit commands act on whichever control has the focus.
    const auto editAction = [this](const char* name, const char* caption, const char* hint, QKeySequence key,
                                   void (TdefaultForm::*method)()) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(name);
        action->setStatusTip(QString::fromUtf8(hint));
        action->setShortcut(key);
        action->setProperty("Category", "Edit");
        connect(action, &QAction::triggered, this, [this, method] { (this->*method)(); });
        return action;
    };
    EditCut1 = editAction("EditCut1", "Cu&t", "Cut", QKeySequence::Cut, &TdefaultForm::Cut1Click);
    EditCopy1 = editAction("EditCopy1", "&Copy", "Copy", QKeySequence::Copy, &TdefaultForm::Copy1Click);
    EditPaste1 = editAction("EditPaste1", "&Paste", "Paste", QKeySequence::Paste, &TdefaultForm::Paste1Click);
    EditSelectAll1 = editAction("EditSelectAll1", "Select &All", "", QKeySequence::SelectAll, &TdefaultForm::SelectAllClick);
    Edit1 = MainMenu1->addMenu("&Edit");
    Edit1->setObjectName("Edit1");
    const auto fromAction = [this](const char* name, QAction* source) {
        // Text, hint and key are copied once, here; a later change to the source action does not
        // reach the menu item.
        QAction* item = MenuItem(this, Edit1, name, "");
        item->setText(source->text());
        item->setStatusTip(source->statusTip());
        item->setShortcut(source->shortcut());
        source->setShortcut({});  // the menu item carries it, once
        // The item has no handler of its own. A click triggers the source action, whose connection
        // runs the command: CutMenuItem, then EditCut1, then Cut1Click.
        connect(item, &QAction::triggered, source, &QAction::trigger);
        return item;
    };
    CutMenuItem = fromAction("CutMenuItem", EditCut1);
    CopyMenuItem = fromAction("CopyMenuItem", EditCopy1);
    PasteMenuItem = fromAction("PasteMenuItem", EditPaste1);
    SelectAllMenuItem = fromAction("SelectAllMenuItem", EditSelectAll1);

    Options1 = MainMenu1->addMenu("&Options");
    Options1->setObjectName("Options1");
    Changelanguage1 = MenuItem(this, Options1, "Changelanguage1", "&Change language...");
    handler(Changelanguage1, &TdefaultForm::Changelanguage1Click);
    Setapplicaitonloglevel1 = MenuItem(this, Options1, "Setapplicaitonloglevel1", "&Set application loglevel");
    // Hidden but fully connected, so making it visible is all it takes to offer the command.
    Setapplicaitonloglevel1->setVisible(false);
    handler(Setapplicaitonloglevel1, &TdefaultForm::Setapplicaitonloglevel1Click);

    Help1 = MainMenu1->addMenu("&Help");
    Help1->setObjectName("Help1");
    Help1->setProperty("HelpContext", 230);
    Contents1 = MenuItem(this, Help1, "Contents1", "&Contents", "Help information");
    Contents1->setShortcut(QKeySequence(Qt::Key_F1));
    Contents1->setIcon(HelpIcon(font()));
    help(Contents1, 0);
    Index1 = MenuItem(this, Help1, "Index1", "&Index", "Help index");
    help(Index1, 9);
    ShowTipoftheDay1 = MenuItem(this, Help1, "ShowTipoftheDay1", "Show Tip of the Day");
    // Qt flips the check mark before it emits triggered. ShowTipoftheDay1Click therefore decides
    // by the stored setting and then sets the mark itself.
    ShowTipoftheDay1->setCheckable(true);
    connect(ShowTipoftheDay1, &QAction::triggered, this,
            [this] { RunGuarded([this] { ShowTipoftheDay1Click(ShowTipoftheDay1); }); });
    On_the_web = Separator(this, Help1, "On_the_web", "On the web");
    FenwickHomePage1 = MenuItem(this, Help1, "FenwickHomePage1", "xx Home Page");
    help(FenwickHomePage1, 6);
    QuorvaneontheWeb1 = MenuItem(this, Help1, "QuorvaneontheWeb1", "Quorvane on the Web");
    help(QuorvaneontheWeb1, 7);
    Checkwebforupdates1 = MenuItem(this, Help1, "Checkwebforupdates1", "Check web for xx updates");
    handler(Checkwebforupdates1, &TdefaultForm::Checkwebforupdates1Click);
    SubscribetoFenwickupdatelist1 = MenuItem(this, Help1, "SubscribetoFenwickupdatelist1", "Subscribe to xx update list");
    help(SubscribetoFenwickupdatelist1, 10);
    SubscribetoFenwickupdatelist1->setVisible(false);
    Technicalsupport1 = MenuItem(this, Help1, "Technicalsupport1", "Technical support");
    help(Technicalsupport1, 8);
    TellAFriend = MenuItem(this, Help1, "TellAFriend", "Tell a Friend");
    help(TellAFriend, 14);
    // About is the separator line; About1 below is the command.
    About = Separator(this, Help1, "About", "About");
    About1 = MenuItem(this, Help1, "About1", "&About...");
    handler(About1, &TdefaultForm::About1Click);

    // Icon and text are taken from the menu item as they are now. The tool bar creates the button
    // widget in addAction, so widgetForAction can name it only afterwards.
    const auto toolButton = [this](const char* name, QAction* like, const char* hint) {
        auto* action = new QAction(like->icon(), like->text(), this);
        action->setObjectName(name);
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
        ToolBar1->addAction(action);
        ToolBar1->widgetForAction(action)->setObjectName(name);
        return action;
    };
    ToolButton2 = toolButton("ToolButton2", Open1, "Open a settings file");
    handler(ToolButton2, &TdefaultForm::Open1Click);
    ToolButton3 = toolButton("ToolButton3", Save1, "Save the current settings");
    handler(ToolButton3, &TdefaultForm::Save1Click);
    ToolButton4 = ToolBar1->addSeparator();
    ToolButton4->setObjectName("ToolButton4");
    ToolButton5 = toolButton("ToolButton5", Contents1, "Help");
    help(ToolButton5, 0);
}

// ---- help and web

void TdefaultForm::Usermanual1Click(QObject* Sender)
{
    TRegistration& reg = theRegistration();
    const std::string source = Sender ? Sender->objectName().toStdString() : std::string();
    const auto open = [](const std::string& target) { TShellOpen::current().ShellOpen(target); };
    const auto programFile = [](std::string_view name) { return InstallFilePath(GetProgramFolder(), name); };
    const auto help = [&](bool index) {
        // A help file with ".CHM" in its name, in any case, is shown through the identity object,
        // which can tell index from contents: "Guide.chm" is compared as "GUIDE.CHM". Any other
        // file is simply opened, and index makes no difference.
        const std::string& file = ApplicationHelpFile();
        if (AnsiUpperCase(file).find(".CHM") != std::string::npos)
            index ? reg.ShowHelpIndex() : reg.ShowHelpContents();
        else
            open(file);
    };
    // A null or untagged sender counts as 0 and opens the contents. A number without a case, such
    // as 5, does nothing.
    switch (TagOf(Sender)) {
    case 0: help(false); break;
    case 1: open(programFile("WhatsNew.Txt")); break;
    case 4: open(programFile("Products.Txt")); break;
    case 6: open(reg.productHomePage(source)); break;
    case 7: open(reg.QuorvaneHomePage(source)); break;
    case 8: open(reg.supportPage(source)); break;
    case 9: help(true); break;
    case 10: open(reg.eGroupsSubscribeURL()); break;
    case 11: sendEmail(true); break;
    case 12: open(reg.chatSupportPage(source)); break;
    case 13: open(reg.languagePage(source)); break;
    case 14: open(reg.tellAFriend()); break;
    default: break;
    }
}

void TdefaultForm::onAboutButton(QObject* Sender, int which)
{
    // Translates the button number into a Tag: 3 becomes 7 (maker's page), 4 stays 4 (products),
    // the rest become 0 (contents). The sender's own Tag is overwritten, and unlike in
    // Usermanual1Click the sender must not be null.
    SetTag(Sender, which == 3 ? 7 : which == 4 ? 4 : 0);
    Usermanual1Click(Sender);
}

void TdefaultForm::spawnApp(const std::string& /*message*/, const std::string& target)
{
    TShellOpen::current().ShellOpen(target);
}

void TdefaultForm::About1Click()
{
    ShowAboutBox(this);
}

void TdefaultForm::Checkwebforupdates1Click()
{
    TUpdateCheck::current().StartUpdateCheck();
}

void TdefaultForm::ApplicationEvents1Activate()
{
    if (IsServiceMode())
        return;
    // Without an identity object there is nothing to ask, so activation then starts no check.
    if (TRegistration* reg = theRegistrationOrNil(); reg && reg->updateRequired())
        TUpdateCheck::current().StartUpdateCheck();
}

void TdefaultForm::Changelanguage1Click()
{
    ChooseLanguage([this](QObject* sender) { RunGuarded([this, sender] { Usermanual1Click(sender); }); });
}

void TdefaultForm::Setapplicaitonloglevel1Click()
{
    // The dialog starts at the level in force (the command line's, when it set one). A level the user
    // chooses holds at once, over the command line's too, and is kept with the document.
    const TLogLevel current = GetLogLevel();
    const TLogLevel chosen = ShowLogLevelDialog(current);
    // An unchanged level is not written to the document, so one that came from the command line is
    // not stored merely because the dialog was opened.
    if (chosen == current)
        return;
    kelvara::SetLogLevel(chosen);
    settings->SetLogLevel(chosen);
}

void TdefaultForm::ShowTipoftheDay1Click(QObject* Sender)
{
    // Only the menu item toggles: with tips on, its click turns them off. Any other sender, or
    // null, asks for the strip to be shown.
    const bool on = Sender == ShowTipoftheDay1 ? !showTips() : true;
    SetshowTips(on);
    ShowTipoftheDay1->setChecked(on);
    if (!on) {
        // The strip is hidden, not deleted, so turning the tips on again reuses it and its
        // connection.
        if (tipOfTheDay)
            tipOfTheDay->hide();
        return;
    }
    if (!tipOfTheDay) {
        tipOfTheDay = new TfTipOfTheDay(GetProgramFolder(), pnlBottom);
        tipOfTheDay->setObjectName("tipOfTheDay");
        pnlBottom->layout()->addWidget(tipOfTheDay);
        // Closed by its own button: the menu's check mark follows the switch it cleared.
        connect(tipOfTheDay, &TfTipOfTheDay::closed, this, [this] { ShowTipoftheDay1->setChecked(showTips()); });
    } else if (tipOfTheDay->isVisible()) {
        return;
    }
    // The bottom panel grows back by the strip's height: closing the strip left it fixed without it.
    pnlBottom->setMinimumHeight(0);
    // QWIDGETSIZE_MAX is Qt's default maximum, so this lifts the height limit.
    pnlBottom->setMaximumHeight(QWIDGETSIZE_MAX);
    tipOfTheDay->turnOn(defaultFormData->CurrentTip, defaultFormData->ShowTips);
    // The mark is read back from the setting after turnOn, not taken from on.
    ShowTipoftheDay1->setChecked(showTips());
}

// ---- editing: on the control with the keyboard focus

namespace {

// Qt looks methods up by signature, so "cut" is sought as "cut()". Inherited methods are found
// too.
bool HasSlot(const QObject* object, const char* slot)
{
    return object->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0;
}

// The command goes to the control with the focus; a control made of parts that has no such
// command itself (a spin box, an editable combo box) gives it to its text box, as the keys do.
// A control without it (a list, a button) takes no command.
void SendToFocus(const char* slot)
{
    QObject* target = QApplication::focusWidget();
    // Only a direct child counts, so a panel does not pass the command to a text box deeper
    // inside. A spin box has selectAll itself but no cut: Select All goes to the spin box, Cut to
    // its text box.
    if (target && !HasSlot(target, slot))
        target = target->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (target)
        QMetaObject::invokeMethod(target, slot);
}

}  // namespace

// These strings must match Qt's slot names exactly; a misspelt one is found on no control and the
// command silently does nothing.
void TdefaultForm::Cut1Click() { SendToFocus("cut"); }
void TdefaultForm::Copy1Click() { SendToFocus("copy"); }
void TdefaultForm::Paste1Click() { SendToFocus("paste"); }
void TdefaultForm::SelectAllClick() { SendToFocus("selectAll"); }

void TdefaultForm::Exit1Click()
{
    // Goes through the window's close event, as the title bar's button does, instead of quitting
    // the application directly.
    close();
}

// ---- the Ribbon

bool TdefaultForm::HasRibbon() const
{
    // The flag alone is not enough: before CreateRibbonUI, or after it failed, the model is
    // missing and callers such as setTitle work as without a Ribbon.
    return FUseRibbonUI && RibbonBar;
}

void TdefaultForm::CreateRibbonUI()
{
    KELVARA_ASSERT(FUseRibbonUI, "PROGRAMMING ERROR: the Ribbon is built only with UseRibbonUI");
    try {
        beforeCreateRibbonUI();
        // The model is made from the finished menu bar, so buildMenus must have run.
        RibbonBar = CreateRibbonModel(*MainMenu1);
        // Set before setTitle, which uses the Ribbon's form of the title once the model exists and
        // shows "Untitled" while this name is empty.
        RibbonDocumentName = settings ? Q(settings->current_filename()) : QString();
        setTitle();
        ToolBar1->hide();
        afterCreateRibbonUI();
    } catch (const std::exception& e) {
        LogError(lvError, "Error creating RibbonUI: ", e);
        // Without the model HasRibbon is false again, so the window goes on with its menus; the
        // error is logged and not passed on.
        RibbonBar.reset();
    }
}

}  // namespace kelvara
