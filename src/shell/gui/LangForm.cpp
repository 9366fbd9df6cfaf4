/*
 * Builds the language dialog, fills its list from the user's language folder and turns a
 * configured name into a selection. The constructor sets the English texts; the list is filled
 * only in AfterLanguageLoaded, so setLanguage finds nothing to select before that. Each item
 * carries the index of its entry in FlanguageDatas, which ties the sorted rows to the vector. The
 * choice is read back through getLanguage as the item's text.
 */
#include "shell/gui/LangForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "UserComponents/FormInfo.h"
#include "UserComponents/gui/QtPlacedForm.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

// The list sorts its names without regard to case, as the language files are listed; a plain
// list item would put "english" after "German".
class TLanguageItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // Names that differ only in case count as equal here: neither sorts before the other.
    bool operator<(const QListWidgetItem& other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

TTLangForm::TTLangForm(QWidget* owner) : TBaseForm<QDialog>(owner)
{
    setObjectName("TLangForm");
    setWindowTitle("Options");
    resize(327, 229);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* label = new QLabel("&Language", bevel);
    label->setObjectName("Label1");
    languages = new QListWidget(bevel);
    languages->setObjectName("languages");
    // With sorting on before the list is filled, each added item goes straight to its sorted row,
    // so a row number says nothing about the order of adding.
    languages->setSortingEnabled(true);
    languages->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(languages);
    online = new QPushButton("More languages online...", bevel);
    online->setObjectName("online");
    online->setFlat(true);
    online->setCursor(Qt::PointingHandCursor);
    QFont linkFont = online->font();
    linkFont.setUnderline(true);
    online->setFont(linkFont);
    QPalette linkPalette = online->palette();
    linkPalette.setColor(QPalette::ButtonText, Qt::blue);
    online->setPalette(linkPalette);
    online->setProperty("Tag", 13);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setToolTip("Save changes and close");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setToolTip("Cancel changes and close");
    auto* inner = new QVBoxLayout(bevel);
    inner->addWidget(label);
    inner->addWidget(languages);
    inner->addWidget(online);
    auto* grid = new QGridLayout(this);
    grid->addWidget(bevel, 0, 0, 1, 3);
    grid->addWidget(OKBtn, 1, 1);
    grid->addWidget(CancelBtn, 1, 2);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Here event is the handler member, which hides QDialog's function of that name. It is looked
    // up at the click, so the owner may set it after construction; while unset, a click does
    // nothing.
    connect(online, &QPushButton::clicked, this, [this] {
        if (event)
            event(online);
    });

    // FormInfo1 is built on *placed_, so placed_ comes first. The header declares them in the same
    // order, and members are destroyed in reverse, so FormInfo1 goes before the object it was
    // given.
    placed_ = std::make_unique<TQtPlacedForm>(*this);
    FormInfo1 = std::make_unique<TFormInfo>(*placed_);
    FormInfo1->FormName = "langForm";
    FormInfo1->AutoLoad = false;
    FormInfo1->recordPosition = false;
    FormInfo1->DefaultPositionSizeAndNotPos = poScreenCenter;
}

TTLangForm::~TTLangForm()
{
    // Runs in the destructor's body, while placed_ and the dialog's widgets still exist; after OK
    // and Cancel alike.
    FormInfo1->Save();
}

void TTLangForm::FormCreate()
{
    FormInfo1->Load();
}

void TTLangForm::AfterLanguageLoaded()
{
    // Filled after translation, so the names stay the culture table's.
    TRegistration& reg = theRegistration();
    const std::string folder = reg.UserLanguageFolder();
    LogInfo("Loading language list from: " + folder);
    std::error_code ec;
    // Must be asked before the copy, since the answer selects the copy mode. With ec an error does
    // not throw but reads as "not there", which leads to cifmFirstRun.
    const bool existed = std::filesystem::is_directory(folder, ec);
    if (!existed)
        LogInfo("user language folder does not exist. Copying from install path.");
    reg.copyInstallFiles("Languages", "*.*", folder, existed ? cifmUpgradeOverwrite : cifmFirstRun);
    languages->clear();
    // The items hold indices into this vector, so the list and the vector have to be refilled
    // together.
    FlanguageDatas = ListLanguageFiles(folder);
    for (std::size_t i = 0; i < FlanguageDatas.size(); ++i) {
        auto* item = new TLanguageItem(QString::fromStdString(FlanguageDatas[i].displayName));
        // If the vector holds "German" at 0 and "english" at 1, the list shows "english" in row 0,
        // yet that item still carries 1.
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
        languages->addItem(item);
    }
}

std::string TTLangForm::getLanguage()
{
    const QListWidgetItem* item = languages->currentItem();
    // A list can have a current item that is not selected; that counts as no choice and gives an
    // empty string.
    const std::string result = item && item->isSelected() ? item->text().toStdString() : std::string();
    LogInfo("lanform returning language on request as: " + result);
    return result;
}

void TTLangForm::setLanguage(const std::string& lang)
{
    Log(Format("langform initializing language to: \"%s\"", {lang}), lvInfo, lang.empty());
    const TLanguage local = LocalLanguageOrEnglish();
    QListWidgetItem* english = nullptr;
    QListWidgetItem* same = nullptr;
    QListWidgetItem* primary = nullptr;
    // A single pass: a match by name ends it at once, while the other candidates are only
    // remembered. A name match in the last row therefore still wins over a local language found in
    // the first.
    for (int i = 0; i < languages->count(); ++i) {
        QListWidgetItem* item = languages->item(i);
        const std::string text = item->text().toStdString();
        if (AnsiSameText(text, lang)) {
            languages->setCurrentItem(item);
            LogInfo("  found");
            return;
        }
        // Looked up by the stored index, not by i, because i is the sorted row.
        const TLanguage& language = FlanguageDatas[item->data(Qt::UserRole).toULongLong()].language;
        if (AnsiSameText(text, "ENGLISH"))
            english = item;
        if (SameLanguage(language, local))
            same = item;
        // The first match in list order is kept, whereas a later match replaces english and same.
        if (!primary && SamePrimaryLanguage(language, local))
            primary = item;
    }
    if (same) {
        languages->setCurrentItem(same);
        LogInfo("  not found. defaulting to local " + NameBeforeDash(local));
    } else if (primary) {
        languages->setCurrentItem(primary);
        LogInfo("  not found. defaulting to fallback ");
    } else {
        LogInfo("  not found. defaulting to English");
        // Without an English item the selection stays as it was.
        if (english)
            languages->setCurrentItem(english);
    }
}

}  // namespace kelvara
