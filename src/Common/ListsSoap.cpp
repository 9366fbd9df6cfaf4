/*
 * Describes the SharePoint Lists web service for SOAP calls and converts its date texts. One
 * constant registration, built on first use and shared by every caller, brings together the
 * namespace, the operation names, the answer classes with their properties, and the action
 * template. SoapAction derives an operation's action from that template. TSPDateTime writes and
 * reads dates with format settings of its own, so the two directions must stay in step with each
 * other.
 */
#include "Common/ListsSoap.h"

#include "platform/Conversions.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

namespace {

// The closing slash is needed: the action template puts the operation's name directly after it.
constexpr std::string_view ListsNamespace = "http://schemas.microsoft.com/sharepoint/soap/";

// The size is written out, here and in the lists below, and must follow the entries: a number too
// large leaves empty names at the end without an error, one too small does not compile.
constexpr std::array<std::string_view, 30> Operations = {
    "GetList", "GetListAndView", "AddList", "AddListFromFeature", "UpdateList", "GetListCollection",
    "GetListItems", "GetListItemChanges", "GetListItemChangesWithKnowledge", "GetListItemChangesSinceToken",
    "UpdateListItems", "UpdateListItemsWithKnowledge", "AddDiscussionBoardItem", "AddWikiPage",
    "GetVersionCollection", "AddAttachment", "GetAttachmentCollection", "CheckOutFile", "UndoCheckOut",
    "CheckInFile", "GetListContentTypes", "GetListContentTypesAndProperties", "GetListContentType",
    "CreateContentType", "UpdateContentType", "DeleteContentType", "UpdateContentTypeXmlDocument",
    "UpdateContentTypesXmlDocument", "DeleteContentTypeXmlDocument", "ApplyContentTypeToList"};

constexpr std::array<std::string_view, 31> ListProperties = {
    "DocTemplateUrl", "DefaultViewUrl", "MobileDefaultViewUrl", "ID", "Title", "Description", "ImageUrl",
    "Name", "BaseType", "FeatureId", "ServerTemplate", "Created", "Modified", "LastDeleted", "Version",
    "Direction", "ThumbnailSize", "WebImageWidth", "WebImageHeight", "Flags", "ItemCount", "AnonymousPermMask",
    "RootFolder", "ReadSecurity", "WriteSecurity", "Author", "EventSinkAssembly", "EventSinkClass",
    "EventSinkData", "EmailAlias", "Fields"};
constexpr std::array<std::string_view, 14> ListFieldProperties = {
    "ID", "Name", "StaticName", "DisplayName", "Type", "Required", "ReadOnly", "Hidden", "Sealed",
    "SourceID", "ColName", "FromBaseType", "Group", "FieldRefs"};
constexpr std::array<std::string_view, 1> FieldRefProperties = {"Name"};
constexpr std::array<std::string_view, 8> RegionalSettingsProperties = {
    "Language", "Locale", "AdvanceHijri", "CalendarType", "Time24", "TimeZone", "SortOrder", "Presence"};
constexpr std::array<std::string_view, 3> ServerSettingsProperties = {"ServerVersion", "RecycleBinEnabled",
                                                                      "ServerRelativeUrl"};
constexpr std::array<std::string_view, 2> ListDataProperties = {"ItemCount", "row"};
constexpr std::array<std::string_view, 3> GetListResultProperties = {"List", "RegionalSettings", "ServerSettings"};
constexpr std::array<std::string_view, 6> ListItemProperties = {"ows_ID", "ows_Title", "ows_Created",
                                                                "ows_Modified", "ows_Author", "ows_Editor"};
constexpr std::array<std::string_view, 1> ListItemsProperties = {"data"};
constexpr std::array<std::string_view, 1> GetListItemsResultProperties = {"listitems"};

// Ties each answer class name to its property list above. A new class needs its own list, a row
// here and a higher count.
constexpr std::array<TSoapClassRegistration, 10> AnswerClasses = {{
    {"TSPList", ListProperties},
    {"TSPListField", ListFieldProperties},
    {"TSPFieldRef", FieldRefProperties},
    {"TSPRegionalSettings", RegionalSettingsProperties},
    {"TSPServerSettings", ServerSettingsProperties},
    {"TSPListData", ListDataProperties},
    {"TSPGetListResult", GetListResultProperties},
    {"TSPListItem", ListItemProperties},
    {"TSPListItems", ListItemsProperties},
    {"TSPGetListItemsResult", GetListItemsResultProperties},
}};

constexpr std::string_view OperationNameMacro = "%operationName%";
// "nn" stands for minutes, since "mm" is the month. A value is written like "20240305 14:07:09";
// fractions of a second are not kept.
constexpr std::string_view XSDateTimeFormat = "yyyymmdd hh:nn:ss";

// The date's eight digits come first; a shorter text holds no date.
constexpr std::size_t XSDateLength = 8;

}  // namespace

std::string TListsSoapRegistration::ResultName(std::string_view operation)
{
    // For example, "GetListItems" gives "GetListItemsResult".
    return std::string(operation) + "Result";
}

std::string TListsSoapRegistration::SoapAction(std::string_view operation) const
{
    std::string action(ActionTemplate);
    const std::size_t at = action.find(OperationNameMacro);
    // Only the first occurrence of the macro is replaced, and a template without it is answered
    // unchanged. For "GetList" the action is the namespace followed by "GetList".
    if (at != std::string::npos) {
        action.replace(at, OperationNameMacro.size(), operation);
    }
    return action;
}

const TListsSoapRegistration& ListsSoapRegistration()
{
    // Static and declared before the registration, so the text exists when the registration is
    // made from it and lives as long.
    static const std::string actionTemplate = std::string(ListsNamespace) + std::string(OperationNameMacro);
    static const TListsSoapRegistration registration{ListsNamespace, "document", "1.2", actionTemplate,
                                                     Operations, AnswerClasses};
    return registration;
}

std::string TSPDateTime::NativeToXS() const
{
    // The time separator is part of the service's form, whatever the process's settings say.
    TFormatSettings settings;
    // A ':' in the format string stands for this setting, not for a literal colon; with '.' set
    // here the time would come out as "14.07.09".
    settings.TimeSeparator = ':';
    return FormatDateTime(XSDateTimeFormat, Value, settings);
}

void TSPDateTime::XSToNative(std::string_view Data)
{
    // Year, month and day separated, then read as the platform reads a date and time: a date
    // alone, a time without seconds and one-digit time parts are taken too.
    TFormatSettings settings;
    // The order of this pattern makes the text read as year, month, day, and its separator has to
    // be the '/' inserted below.
    settings.ShortDateFormat = "yyyy/mm/dd";
    settings.DateSeparator = '/';
    settings.TimeSeparator = ':';
    settings.ShortTimeFormat = "hh:nn:ss";
    std::string text(Data);
    TDateTime value = 0;
    bool read = false;
    // The length is checked first because inserting at position 6 of a text shorter than that
    // would throw std::out_of_range instead of the conversion error below.
    if (text.size() >= XSDateLength) {
        // The later slash goes in first, so that position 4 is still right for the other one:
        // "20240305 14:07" becomes "202403/05 14:07", then "2024/03/05 14:07".
        text.insert(6, 1, '/');
        text.insert(4, 1, '/');
        read = TryStrToDateTime(text, value, settings);
    }
    // Raised before the assignment, so a text that cannot be read leaves Value as it was. The
    // message quotes the text as received, without the inserted slashes.
    if (!read) throw EConvertError(Format("'%s' is not a valid date and time", {QuoteExcerpt(Data)}));
    Value = value;
}

}  // namespace kelvara
