/*
 * Loads, saves and hands over the chart document's values. Current documents go through the
 * property table, and AfterLoad then checks the rows; legacy streams enter through
 * ReadLegacyProperty, which passes the data to ReadLegacyData. Values left in the registry are
 * taken over by loadFromRegistry. TakeLoaded brings a loaded document's contents into this one, so
 * a new stored field needs a place both in the property table and there.
 */
#include "KvrCommon/SettingsCommon.h"

#include "Common/Registration.h"
#include "CommonUtils/persistence/ComponentReader.h"
#include "platform/Format.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TSettingsCommon, [](auto& c) {
    c.Property("tzrows", &TSettingsCommon::tzrows)
        .Property("date", &TSettingsCommon::date)
        .Property("includeLegend", &TSettingsCommon::includeLegend)
        .Property("includeParticipants", &TSettingsCommon::includeParticipants)
        .Property("referenceRow", &TSettingsCommon::referenceRow)
        .Property("fontsize", &TSettingsCommon::fontsize)
        .Property("ShowTips", &TSettingsCommon::ShowTips)
        .Property("CurrentTip", &TSettingsCommon::CurrentTip)
        .Property("RecentFiles", &TSettingsCommon::RecentFiles);
})

TSettingsCommon::TSettingsCommon() = default;

void TSettingsCommon::AfterConstruction()
{
    Inherited::AfterConstruction();
    setDefaultExtOrKvr({});
    currentVersion = thisVersion();
}

std::string TSettingsCommon::str(int index) const
{
    switch (index) {
    case 0: return RegistryKey;
    case 6: return "RecentFiles";
    case 8: return "Language";
    case 9: return "show tips";
    case 10: return "current tip";
    case 11: return "Name";
    case 12: return "Location";
    default: return Inherited::str(index);
    }
}

void TSettingsCommon::loadFromRegistry()
{
    // Values older versions kept in the registry: read once, then deleted with a key they leave empty.
    platform::TRegistry reg;
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    // If the key cannot be opened, CurrentTip, RecentFiles and ShowTips keep what they hold.
    if (reg.OpenKey(str(0), false)) {
#ifdef KELVARA_ADDIN_BUILD
        // Without the key there is no language to take over: the document keeps its default, as
        // the take-over gives for a key without one.
        loadLanguage(&reg);
#endif
        CurrentTip = readRegistryInteger(reg, 10, 0, true);
        RecentFiles = ReadRegString(reg, str(6), "", true);
        ShowTips = readRegistryBool(reg, 9, false, true);
        // Comes last, since the key can only be found empty after the reads above have removed
        // their values.
        CloseRegKey(reg, true, str(0));
    }
    Inherited::loadFromRegistry();
}

void TSettingsCommon::clearBeforeLoad() { tzrows->Clear(); }

// Row() casts without a check, so a loaded row of the wrong class has to be turned away here.
// Messages count from 1: index 0 is reported as Row 1.
void TSettingsCommon::AfterLoad()
{
    // Rows are created by the class named in the document; only participant rows belong here.
    for (int i = 0; i < tzrows->Count(); ++i) {
        const TObject* row = tzrows->Objects(i);
        if (!row) throw ESettingsError(Format("Row %d of the document holds no participant", {i + 1}));
        if (!dynamic_cast<const TTZRow*>(row))
            throw ESettingsError(Format("Row %d of the document is of class %s, not a participant row (TTZRow)",
                                        {i + 1, static_cast<const TSerializableObject*>(row)->ActualClassName()}));
    }
    Inherited::AfterLoad();
}

bool TSettingsCommon::ReadLegacyProperty(const std::string& name, TComponentReader& reader)
{
    // The name "TSettings" holds the whole legacy document as one block; other names are left to
    // the base class.
    if (name != "TSettings") return Inherited::ReadLegacyProperty(name, reader);
    ReadLegacyData(reader);
    return true;
}

// Reads are positional, so each value must be consumed in this order and only if the version has
// it. A version 2 stream stops after the two switches and gets reference row 1 and font size 5;
// version 3 supplies its own reference row and still gets 5.
void TSettingsCommon::ReadLegacyData(TComponentReader& reader)
{
    const std::int32_t version = reader.ReadInteger();
    date = reader.ReadDate();
    tzrows->Clear();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const auto header = reader.ReadComponentHeader();
        // Documents create only the classes they may hold: a participant row, and nothing else.
        if (header.ClassName != "TTZRow")
            throw EReadError(Format("Class %s not found: a document holds only participant rows (TTZRow)",
                                    {header.ClassName}),
                             reader.Position());
        auto row = New<TTZRow>();
        reader.ReadComponentBody(header, [&](const std::string& name) {
            if (name != "TTZRow") return false;
            // The document's version travels along, because a row's own layout depends on it.
            row->ReadLegacyData(reader, version);
            return true;
        });
        AddRow(std::move(row));
    }
    reader.ReadListEnd();
    if (version >= 2) {
        includeLegend = reader.ReadBoolean();
        includeParticipants = reader.ReadBoolean();
    } else {
        includeLegend = includeParticipants = true;
    }
    referenceRow = version >= 3 ? reader.ReadInteger() : 1;
    fontsize = version >= 4 ? reader.ReadInteger() : 5;
}

#ifndef KELVARA_ADDIN_BUILD
void TSettingsCommon::saveToFile(const std::string& name)
{
    SaveKeepingElements(GetCurrentFileName(name), addinElements_, [&] { TSettingsBase::saveToFile(name); });
}
#endif

void TSettingsCommon::TakeLoaded(TSettingsBase& loaded)
{
    Inherited::TakeLoaded(loaded);
    // The cast is unchecked: loaded must be a TSettingsCommon.
    auto& other = static_cast<TSettingsCommon&>(loaded);
#ifndef KELVARA_ADDIN_BUILD
    addinElements_.TakeCopiesOf(other.addinElements_);
#endif
    // Swapped rather than copied, since the list is owned through a unique_ptr; this document's
    // former rows pass to loaded.
    std::swap(tzrows, other.tzrows);
    date = other.date;
    includeLegend = other.includeLegend;
    includeParticipants = other.includeParticipants;
    referenceRow = other.referenceRow;
    fontsize = other.fontsize;
    ShowTips = other.ShowTips;
    CurrentTip = other.CurrentTip;
    RecentFiles = other.RecentFiles;
}

}  // namespace kelvara
