// What the user's mail program would get: a stand-in xdg-email on PATH that records its argument
// vector, and an .eml file read back by Python's own e-mail package (an independent parser).
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara::test {

// Puts the recording xdg-email first on PATH for its lifetime.
class FakeMailComposer {
public:
    explicit FakeMailComposer(TempRoot& root, int exitStatus = 0) : record_(root / "xdg-email.args")
    {
        const auto bin = root / "composer-bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(std::filesystem::path(KELVARA_TEST_DATA_DIR) / "mail" / "xdg-email",
                                   bin / "xdg-email");
        auto& env = root.environment();
        env.set("PATH", bin.string() + ":" + std::getenv("PATH"));
        env.set("XDG_EMAIL_RECORD", record_.string());
        env.set("XDG_EMAIL_EXIT", std::to_string(exitStatus));
    }

    bool called() const { return std::filesystem::exists(record_); }
    // The argument vector the last call got, without the program name.
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> result;
        const std::string bytes = ReadFile(record_);
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
            result.push_back(bytes.substr(start, end - start));
        }
        return result;
    }

private:
    std::filesystem::path record_;
};

struct ParsedAttachment {
    std::string name;
    std::string bytes;
};

struct ParsedEml {
    bool parsed = false;
    std::vector<std::string> to;
    std::string subject;
    std::string unsent;
    bool hasDate = false;
    std::string body;
    std::vector<ParsedAttachment> attachments;
};

// The message as Python's e-mail package reads it.
inline ParsedEml ParseEml(const std::filesystem::path& eml)
{
    ParsedEml result;
    const auto json = eml.parent_path() / (eml.filename().string() + ".json");
    ChildProcess python(
        {"python3", std::string(KELVARA_TEST_DATA_DIR) + "/mail/parse_eml.py", eml.string(), json.string()});
    if (python.wait() != 0) return result;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(json))).object();
    std::filesystem::remove(json);
    result.parsed = true;
    for (const auto& to : o["to"].toArray()) result.to.push_back(to.toString().toStdString());
    result.subject = o["subject"].toString().toStdString();
    result.unsent = o["unsent"].toString().toStdString();
    result.hasDate = o["has_date"].toBool();
    result.body = o["body"].toString().toStdString();
    for (const auto& a : o["attachments"].toArray()) {
        const QJsonObject attachment = a.toObject();
        result.attachments.push_back(
            {attachment["name"].toString().toStdString(),
             QByteArray::fromHex(attachment["hex"].toString().toLatin1()).toStdString()});
    }
    return result;
}

}  // namespace kelvara::test
