// The main window's documents: open, save, send, the recent-file list and the title.
#include "shell/gui/DefaultForm.h"
#include "shell/gui/DefaultForm_p.h"

#include <QByteArray>
#include <QMenuBar>

#include <filesystem>

#include "Common/Logging.h"
#include "Common/SettingsBase.h"
#include "CommonUtils/CommonUtils.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/StringLoader.h"
#include "shell/gui/RibbonModel.h"

namespace kelvara {

namespace {

// The recent-file list keeps the most recent ones.
constexpr std::size_t kRecentCapacity = 10;

// The per-user values are XML text, which has no place for a name that is not UTF-8 (one from an
// old archive or another system's disk): such a name is stored as a file URI whose escapes give
// its bytes back ("file:///home/ann/caf%E9.kvr"). Only a URI that gives such a name back is read
// as one, so a stored name that merely looks like a URI stays the name it is.
constexpr std::string_view kStoredUriPrefix = "file://";

std::string StoredRecentName(const std::string& file)
{
    if (platform::IsValidUtf8(file))
        return file;
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(file, ec).string();
    return std::string(kStoredUriPrefix) +
           QByteArray::fromStdString(ec ? file : absolute).toPercentEncoding("/").toStdString();
}

std::string RecentNameFromStored(const std::string& stored)
{
    if (!stored.starts_with(kStoredUriPrefix))
        return stored;
    std::string name =
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(stored.substr(kStoredUriPrefix.size()))).toStdString();
    return platform::IsValidUtf8(name) ? stored : name;
}

}  // namespace

// ---- documents

std::string TdefaultForm::defaultExt() const
{
    std::string ext = AnsiUpperCase(OpenDialog.defaultExt);
    if (ext.starts_with('*'))
        ext.erase(0, 1);
    return ext;
}

void TdefaultForm::SethasChanged(bool Value)
{
    if (Value == fhasChanged)
        return;
    fhasChanged = Value;
    setTitle();
}

void TdefaultForm::loadSettings()
{
    SethasChanged(false);
    setTitle();  // also when the flag was clear already: the window shows the document's name
}

void TdefaultForm::openFile(const std::string& filename)
{
    if (fhasChanged) {
        const int answer = ShowConfirmation(LoadStr(5180, "Save current settings?"), mbYes | mbNo | mbCancel);
        if (answer == mrCancel)
            return;
        // A cancelled or failed save (shown) stops the open: the changes stay open.
        if (answer == mrYes && !saveBeforeLeaving())
            return;
    }
    // The file is read into a fresh document, which takes over the process log level only once the
    // window has shown it: a refused file keeps the open document and its level.
    std::unique_ptr<TSettingsBase> previous = std::exchange(settings, newDocument());
    try {
        settings->loadFromFile(filename);
        try {
            loadSettings();
        } catch (const std::exception& e) {
            throw TSettingsBase::CannotLoad(settings->current_filename(), e);
        }
    } catch (...) {
        settings = std::move(previous);
        setTitle();
        throw;
    }
    settings->ApplyLogLevelToProcess();
    setTitle();
    AddToRecent(filename);
}

void TdefaultForm::Open1Click()
{
    if (const std::optional<std::string> file = TMessageDialogs::current().FileDialog(OpenDialog))
        openFile(*file);
}

void TdefaultForm::SaveFile(const std::string& filename)
{
    saveSettings(*settings);
    settings->saveToFile(filename);
    AddToRecent(filename);
    setTitle();
    SethasChanged(false);
}

void TdefaultForm::Save1Click()
{
    if (settings->current_filename().empty())
        Saveas1Click();
    else
        SaveFile(settings->current_filename());
}

void TdefaultForm::Saveas1Click()
{
    TFileDialogRequest request = SaveDialog;
    request.save = true;
    request.fileName = settings->current_filename();
    if (const std::optional<std::string> file = TMessageDialogs::current().FileDialog(request))
        SaveFile(*file);
}

void TdefaultForm::Sendto1Click()
{
    sendEmail(false);
}

void TdefaultForm::sendEmail(bool toSupport)
{
    TRegistration& reg = theRegistration();
    TSupportEmail::current().SendEmail(
        {reg.supportEmail(), reg.programName, reg.version, toSupport,
         [this](std::vector<TEmailAttachment>& files) { getEmailAttachments(files); }});
}

void TdefaultForm::AddToRecent(const std::string& AFileName)
{
    std::erase(recentFiles_, AFileName);
    recentFiles_.insert(recentFiles_.begin(), AFileName);
    if (recentFiles_.size() > kRecentCapacity)
        recentFiles_.resize(kRecentCapacity);
    rebuildRecentMenu();
    if (HasRibbon()) {
        RibbonBar->recentItems.removeAll(Q(AFileName));
        RibbonBar->recentItems.prepend(Q(AFileName));
        RibbonDocumentName = Q(AFileName);
    }
}

void TdefaultForm::recentFilesClick(const std::string& RecentName)
{
    try {
        openFile(RecentName);
    } catch (const std::exception& e) {
        LogError(lvInfo, "opening recent file " + RecentName, e);
        std::erase(recentFiles_, RecentName);
        rebuildRecentMenu();
        // A file that is gone just leaves the list; one that is there says why it did not open.
        std::error_code ec;
        if (std::filesystem::exists(RecentName, ec))
            throw;
    }
}

void TdefaultForm::RibbonRecentItemClick(const QString& fileName)
{
    // The Ribbon shows names as text: the list's own bytes are those of the entry shown so.
    std::string name = fileName.toStdString();
    for (const std::string& file : recentFiles_)
        if (Q(file) == fileName) {
            name = file;
            break;
        }
    const auto leaveRibbon = [&] {
        if (HasRibbon() && std::find(recentFiles_.begin(), recentFiles_.end(), name) == recentFiles_.end())
            RibbonBar->recentItems.removeAll(fileName);
    };
    try {
        recentFilesClick(name);
    } catch (...) {
        leaveRibbon();
        throw;
    }
    leaveRibbon();
}

void TdefaultForm::rebuildRecentMenu()
{
    for (QAction* old : Recentfiles1->actions()) {
        Recentfiles1->removeAction(old);
        old->deleteLater();
    }
    int number = 1;
    for (const std::string& file : recentFiles_) {
        QAction* entry = Recentfiles1->addAction(QString("&%1 %2").arg(number++).arg(MenuText(Q(file))));
        entry->setStatusTip(Q(file));
        connect(entry, &QAction::triggered, this, [this, file] { RunGuarded([this, file] { recentFilesClick(file); }); });
    }
    Recentfiles1->setEnabled(!recentFiles_.empty());
}

std::string TdefaultForm::fRecentFiles()
{
    std::string text;
    for (const std::string& file : recentFiles_)
        text += StoredRecentName(file) + "\n";
    if (defaultFormData)
        defaultFormData->RecentFiles = text;
    return text;
}

void TdefaultForm::SetfRecentFiles(const std::string& value)
{
    if (defaultFormData)
        defaultFormData->RecentFiles = value;
    recentFiles_.clear();
    for (const std::string& line : SplitLines(value))
        if (std::string file = RecentNameFromStored(line);
            !file.empty() && std::find(recentFiles_.begin(), recentFiles_.end(), file) == recentFiles_.end() &&
            recentFiles_.size() < kRecentCapacity)
            recentFiles_.push_back(std::move(file));
    rebuildRecentMenu();
    if (HasRibbon())
        RibbonBar->recentItems = [this] {
            QStringList items;
            for (const std::string& file : recentFiles_)
                items << Q(file);
            return items;
        }();
}

void TdefaultForm::setTitle()
{
    std::string title;
    const bool ribbon = HasRibbon();
    if (!ribbon) {
        title = settings ? ExtractFileName(settings->current_filename()) : std::string();
        if (title.empty())
            title = LoadStr(2030, "Untitled");
    } else if (RibbonDocumentName.isEmpty()) {
        title = LoadStr(2030, "Untitled");
    }
    if (fhasChanged)
        title += LoadStr(2040, " (modified)");
    title += ribbon && !RibbonDocumentName.isEmpty() ? " " : " - ";
    if (TRegistration* reg = theRegistrationOrNil())
        title += reg->programName;
    setWindowTitle(Q(title));
    Application().SetTitle(title);
    if (ribbon)
        RibbonBar->caption = Q(title);
}

}  // namespace kelvara
