// TAdxAddInModule: the generic module every Outlook add-in of the maker derives from. It turns the
// description of one command into up to five controls at once (explorer bar, inspector bar,
// command-bar context menu, ribbon, ribbon context menu), creates the standard command set, and
// answers the pack's events: the add-in is created once, Outlook's version read, command bars made
// for versions without ribbons and ribbon controls once per kind of window.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "CommonOLK/AdxCOMAddInModule.h"
#include "CommonOLK/RibbonContext.h"
#include "CommonOLK/SettingsCommonOLK.h"
#include "platform/Format.h"

class QObject;

namespace kelvara {

// Where AddItem places a command; a place left nullptr gets no control.
struct TAdxItemPlaces {
    TadxCommandBarControls* ExplorerBar = nullptr;
    TadxCommandBarControls* InspectorBar = nullptr;
    TadxCommandBarControls* ContextMenu = nullptr;
    TadxRibbonControls* Ribbon = nullptr;  // a group's or a ribbon menu's controls
    TadxRibbonControls* RibbonContextMenu = nullptr;
};

// One command as AddItem places it. Handlers are given per place, in the order of TAdxItemPlaces.
struct TAdxItem {
    std::string Caption{};
    int FaceId = 0;          // the Office picture; 0 for none
    std::string BitmapName{};  // the name of a button picture; empty for none
    std::string TagPrefix{};   // first part of the command-bar controls' Office tag
    TadxControlType ControlType = adxButton;
    TadxMsoButtonStyle ButtonStyle = adxMsoButtonAutomatic;
    bool BeginGroup = false;
    std::array<TadxClickEvent, 5> Handlers{};
    std::string Tooltip{};  // also the description; empty means the caption
    bool Large = false;   // a large ribbon control and the larger picture
    int Tag = 0;
    bool Visible = true;
};

// The controls AddItem made, each nullptr where its place was.
struct TAdxAddedItem {
    TadxCommandBarControl* ExplorerBar = nullptr;
    TadxCommandBarControl* InspectorBar = nullptr;
    TadxCommandBarControl* ContextMenu = nullptr;
    TadxRibbonControl* Ribbon = nullptr;
    TadxRibbonControl* RibbonContextMenu = nullptr;
};

class TAdxAddInModule : public TadxCOMAddInModule {
public:
    TAdxAddInModule();
    ~TAdxAddInModule() override;

    // ---- the form's components
    TadxRibbonTab* rbExplorer;
    TadxOlExplorerCommandBar* cbExplorer;
    TadxOlInspectorCommandBar* cbInspector;

    // The add-in's settings document, created (CreateSettings) and loaded from its default file on
    // first use. A load that fails is logged and raised; the object stays and is answered later
    // without a new load (it refuses to be saved, so it never overwrites the file).
    TSettingsCommonOLK& settings();
    std::string language();
    void setLanguage(const std::string& value);

    // Creates the command in every place given; see TAdxItem.
    TAdxAddedItem AddItem(const TAdxItemPlaces& places, const TAdxItem& item);
    // The standard command set with the descendant's commands, for the places given: a place that
    // already holds controls is left alone, so a second offer adds nothing. Errors are reported
    // (ReportError "CreateControls"); the commands made before stay.
    void CreateControls(const TAdxItemPlaces& places, TRibbonContext ribbonContext, bool isFolderContextMenu);

    // ---- the pack's events (the form's handlers)
    void adxCOMAddInModuleCreate(TadxCOMAddInModule* sender);
    void adxCOMAddInModuleDestroy(TadxCOMAddInModule* sender);
    void adxCOMAddInModuleAddInInitialize(TadxCOMAddInModule* sender);
    void adxCOMAddInModuleAddInFinalize(TadxCOMAddInModule* sender);
    void adxCOMAddInModuleRibbonBeforeCreate(TadxCOMAddInModule* sender, const std::string& ribbonId);

    // The context of the host's ribbon ribbonId (the ribbon-id table).
    TRibbonContext GetRibbonTab(const std::string& ribbonId);
    // Where a ribbon command was clicked: whether in an inspector, and the context named in the
    // control's id. The outputs are set (false, rcNotSupported) before anything can fail; false when
    // it failed (reported), and then the caller must stop.
    bool GetRibbonOperationContext(olk::IRibbonControl* ribbonControl, bool& isInspector, TRibbonContext& context);

    // ---- the module's virtual operations
    virtual void DoOnConnection();
    virtual std::unique_ptr<TSettingsCommonOLK> CreateSettings() = 0;
    // rbExplorer for rcExplorer; any other context raises "Not implemented: ribbon tab for: <name>".
    virtual TadxRibbonTab* RibbonTabFor(TRibbonContext context);
    virtual bool HasRibbonTab(TRibbonContext context);
    virtual std::string HelpFileName() = 0;
    virtual std::string MutexName() = 0;
    virtual TadxCommandBar* FolderContextMenuBar();
    virtual TadxCommandBar* ItemContextMenuBar();
    virtual TadxRibbonContextMenu* FolderRibbonContextMenu();
    virtual TadxRibbonContextMenu* ItemRibbonContextMenu();
    // The add-in's own commands, placed before the program popup.
    virtual void AddTopLevelItems(TadxCommandBarControls* explorerBar, TadxCommandBarControls* inspectorBar,
                                  TadxRibbonControls* ribbon);
    // The add-in's own commands at the top of the program popup; every add-in must override it.
    virtual void AddPopupItems(TadxCommandBarControls* explorerPopup, TadxCommandBarControls* inspectorPopup,
                               TadxRibbonControls* ribbonMenu);
    virtual void AddContextMenuItems(bool isFolderContextMenu, TadxCommandBarControls* contextMenu,
                                     TadxRibbonControls* ribbonContextMenu);

    // ---- the standard commands' handlers (sender: the control clicked)
    void HelpClick(TadxComponent* sender);
    void WebClick(TadxComponent* sender);
    void HomeClick(TadxComponent* sender);
    void UpdateClick(TadxComponent* sender);
    void Changelanguage1Click(TadxComponent* sender);
    void OnAbout(TadxComponent* sender);
    void OnCrashMe(TadxComponent* sender);
    void OnNotImplemented(TadxComponent* sender);
    void OnNotImplementedRibbon(TadxComponent* sender, olk::IRibbonControl* ribbonControl);
    // The identity's About-button event.
    void onAboutButton(QObject* source, int button);
    // The help dispatcher: acts on the sender's "Tag" property (7 the maker's home page, 4 the list
    // of the maker's products).
    void Usermanual1Click(QObject* sender);
    // The description of a sender for the not-implemented messages.
    static std::string GetMsgForObject(const TadxComponent* object);

protected:
    // The one-time creation of the add-in.
    void DoCreateAddin();
    // Outlook's major version into outlookVersion (kept when it cannot be read).
    void ReadOutlookVersion();
    // A new ribbon control id for kindName: product code, kind, "0", FRibbonContextStr, "0" and a
    // unique suffix, letters and digits only.
    std::string NewRibbonControlId(const std::string& kindName) const;
    // The handler of a module operation for a place.
    TadxClickEvent Handler(void (TAdxAddInModule::*operation)(TadxComponent*));

    std::unique_ptr<TSettingsCommonOLK> FSettings;
    std::int32_t fUniqueButtonTag = 0;
    bool FHasRibbons = false;
    bool FCreatedAddin = false;
    std::array<bool, RibbonContextCount> FCreated{};
    std::string FRibbonContextStr;
    std::int32_t outlookVersion = 0;
};

// The path of the application's page below the web site: "" for qvaLintrove, "/kelvapp.html" for
// qvaKelvaraAddin; others raise "Not implemented: app url path for <id>".
std::string AppUrlPath(TQuorvaneApplication application);

// The numbered text for the running application: lintroveIndex for qvaLintrove, otherIndex for the
// add-in (any other application is an assertion failure).
std::string LoadStrApp(int lintroveIndex, int otherIndex, std::string_view defaultText);
std::string LoadStrFmtApp(int lintroveIndex, int otherIndex, std::string_view defaultFormat,
                          std::initializer_list<FormatArg> args);

}  // namespace kelvara
