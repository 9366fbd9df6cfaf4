// The XML document form of persistent objects: a signature comment, the maker's web address, and
// the object under the root element, in the ordinary layout (SerializerXml.cpp) or the compact one
// (SerializerCompactXml.cpp), as the document's flags say.
#include "CommonUtils/persistence/PersistenceText.h"
#include "CommonUtils/persistence/SerializerXml_p.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/Format.h"

#include <algorithm>
#include <vector>

namespace kelvara::detail {

namespace {

// The signature comment's name-value pairs: name=value or name="value".
std::vector<std::pair<std::string, std::string>> ParsePairs(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto trim = [&](std::string_view s) {
        while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
        while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
        return std::string(s);
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        const std::size_t eq = text.find('=', i);
        if (i >= text.size() || eq == std::string_view::npos) break;
        std::string name = trim(text.substr(i, eq - i));
        i = eq + 1;
        while (i < text.size() && isBlank(text[i])) ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            value = std::string(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !isBlank(text[i])) ++i;
            value = trim(text.substr(start, i - start));
        }
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

// The line of the document that holds the byte at offset, counted from 1.
long LineOf(std::string_view bytes, std::size_t offset)
{
    return std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1;
}

// Whether the object element holds the ordinary layout's bookkeeping: its class name, its property
// count and the numbered properties, which a compact element never starts with.
bool InOrdinaryLayout(XmlNode element)
{
    const XmlNode className = element.FirstChild();
    const XmlNode propCount = className.NextSibling();
    return className.NameIs("ClassName") && propCount.NameIs("PropCount") && propCount.NextSibling().NameIs("Properties");
}

}  // namespace

void Serializer::WriteXml(TSerializableObject& o, MemoryStream& out, TSerializationFlags flags, std::int32_t version)
{
    TSaveSerializationInfo info;
    info.SaveMode = smXML;
    info.Version = version;
    info.SetSaveFlags(flags);

    XmlDocument doc;
    doc.AppendDeclaration();
    XmlNode d = doc.DocumentNode();
    std::string signature;
    if (version == 1) {
        signature = Format("signature=%s version=%d obscured=%s",
                           {SerializableSignature, 1, BoolToPersistText(flags.Contains(sfObscured))});
    } else {
        signature = Format("signature=\"%s\" version=\"%d\" flags=\"%s\"",
                           {SerializableSignature, version, info.FlagsAsString()});
    }
    d.AppendComment(signature);
    d.AppendTextNode("\r\n");
    const std::string url = o.GetCommentUrl();
    KELVARA_ASSERT(url.find(PersistenceCommentUrl()) != std::string::npos, "The comment must carry the maker's web address");
    d.AppendComment(url);
    d.AppendTextNode("\r\n");
    if (info.Compact())
        WriteCompact(o, d.AppendChild(CompactRootName(o.ClassType(), o.ActualClassName(), version)), info);
    else
        WriteOrdinary(o, d, info);
    std::string bytes = doc.Save();
    // The reader takes UTF-8 only: a text of other bytes is refused here rather than written.
    if (const std::size_t bad = platform::FirstInvalidUtf8(bytes); bad != std::string_view::npos)
        throw ENotSupported(Format("Not supported: text that is not UTF-8 cannot be saved in an XML document (line %d)",
                                   {LineOf(bytes, bad)}));
    out.Write(bytes);
}

void Serializer::SaveXmlProperty(TSerializableObject& o, TSerializableObjectProperty& p, TSaveSerializationInfo& info)
{
    if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
    else KELVARA_ASSERT(p.ValueType != svtUnknown, "Dynamic property of unknown type");
    // Version 1 writes every value in the clear and has no character-data sections: refused rather
    // than an obscured value written readable. (The object's own version may be 1 where the
    // document's is not: then the flags are carried.)
    if (info.Version == 1 && (p.Obscured() || p.AsCdata()))
        throw ENotSupported("Not supported: " +
                            Format(p.Obscured() ? "property %s of %s is obscured, which a version-1 document cannot keep"
                                                : "property %s of %s is character data, which a version-1 document cannot mark",
                                   {p.Name, o.ActualClassName()}));

    if (info.Compact())
        SaveCompactProperty(o, p, info);
    else
        SaveOrdinaryProperty(o, p, info);
}

std::unique_ptr<TSerializableObject> Serializer::ReadXml(MemoryStream& in, const TClassInfo& cls,
                                                         TSerializableObject* target, TLoadSerializationInfo& info)
{
    MemoryStream copy(in.Bytes().substr(in.Position()));
    in.SetPosition(in.Size());
    const TClassInfo& loading = target ? target->ClassType() : cls;
    if (const TClassInfo::StreamHook hook = loading.BeforeLoadFromXml()) {
        hook(copy);
        copy.SetPosition(0);
    }

    std::string bytes = copy.TakeBytes();
    // The document is UTF-8: text in another encoding would load as other characters, or as names
    // of properties that do not exist.
    if (const std::size_t bad = platform::FirstInvalidUtf8(bytes); bad != std::string_view::npos)
        throw EPersistenceError(Format("The document is not UTF-8 text (line %d)", {LineOf(bytes, bad)}));
    XmlDocument doc;
    doc.Load(std::move(bytes));
    const std::vector<std::string> comments = doc.TopLevelComments();
    KELVARA_ASSERT(!comments.empty(), "No signature comment");
    const auto pairs = ParsePairs(comments[0]);
    KELVARA_ASSERT(pairs.size() >= 3, "Signature comment incomplete");
    KELVARA_ASSERT(pairs[0].first == "signature" && pairs[0].second == SerializableSignature, "Not a signature comment");
    KELVARA_ASSERT(pairs[1].first == "version", "No version in the signature comment");
    const std::int32_t version = PersistTextToInt(pairs[1].second);
    KELVARA_ASSERT(version >= 0 && version <= 3, "Version out of range");
    TSerializationFlags flags;
    if (version == 1) {
        KELVARA_ASSERT(pairs[2].first == "obscured", "No obscured flag in the signature comment");
        if (PersistTextToBool(pairs[2].second)) flags.Include(sfObscured);
    } else {
        KELVARA_ASSERT(pairs[2].first == "flags", "No flags in the signature comment");
        TSerializationInfo parse;
        parse.SetFlagsAsString(pairs[2].second);
        flags = parse.SaveFlags();
    }
    if (version == 0) RaiseNotImplemented("0");

    info.SaveMode = smXML;
    info.Version = version;
    info.SetSaveFlags(flags);
    info.LoadClass = &cls;

    const XmlNode root = doc.Root();
    if (!IsBaseClass(cls)) {
        const bool named = info.Compact() ? root.NameIs(CompactRootName(cls, cls.Name(), version)) ||
                                                (version == 3 && root.NameIs("object"))
                                          : root.NameIs(cls.XmlNodeName());
        KELVARA_ASSERT(named, "Root element does not belong to the class");
    }
    KELVARA_ASSERT(comments.size() >= 2 && comments[1].find(PersistenceCommentUrl()) != std::string::npos,
           "No maker's web address in the document");
    // The compact reader would take the bookkeeping elements for unknown properties and load the
    // object without any of its values, which the next save would then write over the file.
    if (info.Compact() && InOrdinaryLayout(root))
        throw EPersistenceError(Format("The document's header says it is compact (flags \"%s\"), but it is in the "
                                       "ordinary layout",
                                       {pairs[2].second}));

    std::unique_ptr<TSerializableObject> created =
        info.Compact() ? ReadCompact(root, target, info) : ReadOrdinary(root, target, info);
    (created ? created.get() : target)->CheckSupportedVersion();
    return created;
}

void Serializer::LoadXmlProperty(TSerializableObject& o, TSerializableObjectProperty& p, TLoadSerializationInfo& info)
{
    if (info.Compact())
        LoadCompactProperty(o, p, info);
    else
        LoadOrdinaryProperty(o, p, info);
}

}  // namespace kelvara::detail
