#include "UserComponents/FormInfo.h"

#include <filesystem>

#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TextCase.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TFormInfoData, [](auto& c) {
    c.Property("WindowsState", &TFormInfoData::WindowsState)
        .Property("Height", &TFormInfoData::Height)
        .Property("Width", &TFormInfoData::Width)
        .Property("Top", &TFormInfoData::Top)
        .Property("Left", &TFormInfoData::Left);
})

KELVARA_DEFINE_CLASS(TFormInfos, [](auto& c) { c.Property("Forms", &TFormInfos::Forms); })

namespace {

namespace fs = std::filesystem;
constexpr const char* FormInfosName = "FormInfos.xml";

void LogFormInfoError(const std::string& text, const std::exception* e = nullptr)
{
    TLogger::GetLogger()->log(text, llError, e);
}

// The form's entry: the first of its name that holds placement data. Other entries of that name
// are removed: one of another class (a foreign object in a hand-made or damaged file) or a second
// copy. Skipping them and adding an entry of its own would add one on every start, and the added
// one would never be found again, so the placement would never be remembered.
TFormInfoData* FindEntry(TFormInfos& infos, const std::string& key)
{
    TStringList& forms = *infos.Forms;
    TFormInfoData* found = nullptr;
    for (int i = 0; i < forms.Count();) {
        if (!AnsiSameText(forms.Strings(i), key)) {
            ++i;
            continue;
        }
        auto* data = dynamic_cast<TFormInfoData*>(forms.Objects(i));
        if (data && !found) {
            found = data;
            ++i;
            continue;
        }
        const TObject* other = forms.Objects(i);
        TLogger::GetLogger()->log(Format("Removed the entry \"%s\" of the form placements: it holds %s",
                                         {forms.Strings(i), data ? std::string("a second placement")
                                                          : other ? "a " + other->ClassName() + ", not a placement"
                                                                  : std::string("nothing")}),
                                  llWarn);
        forms.Delete(i);
    }
    return found;
}

TFormInfoData& AddEntry(TFormInfos& infos, const std::string& key)
{
    auto data = New<TFormInfoData>();
    TFormInfoData& entry = *data;
    infos.Forms->Add(key, std::move(data));
    return entry;
}

// A stored rectangle is used only when it has a size and lies on the desktop: its right and bottom
// edges within it, and some of it on it (bounds saved on a monitor that has since been removed
// would open the form where nobody can reach it).
bool FitsScreen(const TFormBounds& b, const TFormBounds& screen)
{
    if (b.Width <= 0 || b.Height <= 0) return false;
    const std::int64_t right = std::int64_t{b.Left} + b.Width, bottom = std::int64_t{b.Top} + b.Height;
    const std::int64_t screenRight = std::int64_t{screen.Left} + screen.Width;
    const std::int64_t screenBottom = std::int64_t{screen.Top} + screen.Height;
    if (right > screenRight || bottom > screenBottom) return false;
    return right > screen.Left && bottom > screen.Top && b.Left < screenRight && b.Top < screenBottom;
}

}  // namespace

TGetFormInfoAppNameProc GetFormInfoAppNameProc = DefaultFormInfoAppName;

std::string DefaultFormInfoAppName(const TFormInfo&)
{
    return ChangeFileExt(ExtractFileName(GetModuleLongName()), "");
}

TFormInfo::TFormInfo(TPlacedForm& owner) : owner_(owner) {}

void TFormInfo::Loaded()
{
    if (AutoLoad) Load();
}

void TFormInfo::defaultValues()
{
    if (AppName.empty()) AppName = GetFormInfoAppNameProc(*this);
    if (FormName.empty()) FormName = owner_.Name();
    if (Company.empty()) Company = "Quorvane";
}

std::string TFormInfo::FileName() const
{
    return GetRegistryFileName(Company + "/" + AppName + "/" + FormInfosName, frftUser);
}

std::unique_ptr<TFormInfos> TFormInfo::OpenFormInfos()
{
    const std::string relative = Company + "/" + AppName + "/" + FormInfosName;
    const std::string path = FileName();
    auto open = [&] { return CreateFromFileRegistry<TFormInfos>(relative, frftUser); };
    try {
        const std::string old = ChangeFileExt(path, ".dat");
        std::error_code ec;
        if (fs::exists(old, ec)) {
            if (!fs::exists(path, ec)) fs::copy_file(old, path);
            fs::remove(old);
        }
        return open();
    } catch (const std::exception& e) {
        LogFormInfoError(Format("Error loading forminfo from file registry %s. Assuming corrupt and deleting.", {path}), &e);
        MoveDamagedFileAside(path);
        std::error_code ec;
        if (fs::exists(path, ec) && !fs::remove(path, ec))
            LogFormInfoError(Format("Cannot delete file registry %s: ", {path}) + ec.message());
        return open();
    }
}

TFormInfoData& TFormInfo::TakeOverEntry(TFormInfos& infos)
{
    TFormInfoData& data = AddEntry(infos, AnsiLowerCase(FormName));
    const std::string appKey = "Software\\" + Company + "\\" + AppName;
    const std::string formKey = appKey + "\\" + FormName;
    platform::TRegistry reg;
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    if (reg.OpenKey(formKey, false)) {
        // Older versions' values, read until the first that is missing or of another type.
        try {
            data.WindowsState = reg.ReadBool("WindowState");
            data.Width = reg.ReadInteger("Width");
            data.Height = reg.ReadInteger("Height");
            data.Left = reg.ReadInteger("Left");
            data.Top = reg.ReadInteger("Top");
        } catch (const platform::ERegistryException&) {
        }
        reg.CloseKey();
    } else {
        const TFormBounds b = owner_.Bounds();
        data.WindowsState = owner_.WindowState() == wsNormal;
        data.Width = b.Width;
        data.Height = b.Height;
        data.Left = b.Left;
        data.Top = b.Top;
    }
    infos.SaveToFile(FileName(), smXML);
    reg.DeleteKey("\\" + formKey);
    if (reg.OpenKey("\\" + appKey, false)) {
        platform::TRegKeyInfo info;
        const bool empty = reg.GetKeyInfo(info) && info.NumSubKeys == 0 && info.NumValues == 0;
        reg.CloseKey();
        if (empty) reg.DeleteKey("\\" + appKey);
    }
    return data;
}

void TFormInfo::Apply(const TFormInfoData& data)
{
    if (recordSize && recordPosition) owner_.SetPosition(DefaultPositionSizeAndPos);
    else if (recordPosition) owner_.SetPosition(DefaultPositionNotSizeAndPos);
    else if (recordSize) owner_.SetPosition(DefaultPositionSizeAndNotPos);

    TFormBounds b = owner_.Bounds();
    if (data.WindowsState) {
        owner_.SetWindowState(wsNormal);
        if (recordSize) {
            b.Width = data.Width;
            b.Height = data.Height;
        }
        if (recordPosition) {
            b.Left = data.Left;
            b.Top = data.Top;
        }
    } else {
        owner_.SetWindowState(wsMaximized);
    }
    if (FitsScreen(b, owner_.Screen())) owner_.SetBounds(b);
}

void TFormInfo::Load()
{
    try {
        defaultValues();
        auto infos = OpenFormInfos();
        TFormInfoData* data = infos->LoadedFromFileRegistry() ? FindEntry(*infos, AnsiLowerCase(FormName)) : nullptr;
        if (!data) data = &TakeOverEntry(*infos);
        Apply(*data);
    } catch (const std::exception& e) {
        LogFormInfoError("Error loading formInfos: ", &e);
        PushMessage(Format("Error loading formInfos for %s.%s: %s. Error logged to file.",
                           {owner_.ClassName(), owner_.Name(), e.what()}),
                    3000);
    }
}

void TFormInfo::Save()
{
    try {
        defaultValues();
        auto infos = OpenFormInfos();
        const std::string key = AnsiLowerCase(FormName);
        TFormInfoData* data = FindEntry(*infos, key);
        if (!data) data = &AddEntry(*infos, key);
        // A minimised form is stored as the state it comes back to, so that a form minimised from
        // its normal state does not open maximised next time.
        TWindowState state = owner_.WindowState();
        if (state == wsMinimized) state = owner_.RestoresMaximized() ? wsMaximized : wsNormal;
        data->WindowsState = state == wsNormal;
        if (data->WindowsState) {
            const TFormBounds b = owner_.Bounds();
            data->Width = b.Width;
            data->Height = b.Height;
            data->Left = b.Left;
            data->Top = b.Top;
        }
        infos->SaveToFile(FileName(), smXML);
    } catch (const std::exception& e) {
        LogFormInfoError("Error saving formInfos: ", &e);
        PushMessage(Format("Error saving formInfos for %s.%s: %s. Error logged to file.",
                           {"TFormInfo", ComponentName, e.what()}),
                    3000);
    }
}

void InitializeFormInfoUnit() { RegisterClasses<TFormInfos, TFormInfoData>(); }

}  // namespace kelvara
