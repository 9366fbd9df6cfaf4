/*
 * Listens on a local socket where a client sends one macro as UTF-8 text and marks its end by
 * disconnecting. listen() claims the socket path, acceptConnections() gathers the bytes under
 * limits on number, size and time, and a non-empty result leaves through macroReceived. The end of
 * a conversation goes through finish(), directly or by way of drop(). The free functions don't
 * touch the socket: they take a file name out of a macro's text.
 */
#include "shell/DdeServer.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include "Common/Logging.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Environment.h"
#include "platform/ModulePath.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/TextCase.h"
#include "shell/StringLoader.h"

namespace kelvara {

namespace {

constexpr std::string_view kFileOpenPrefix = "[FileOpen(\"";
constexpr std::size_t kMaxDocumentNameChars = 255;

QString ToQt(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// [FileOpen("/home/ann/team.kvr")] gives /home/ann/team.kvr. The prefix must match exactly, case
// included; what follows the closing quote is not looked at.
std::optional<std::string> ParseFileOpenMacro(std::string_view macro)
{
    if (!macro.starts_with(kFileOpenPrefix))
        return std::nullopt;
    // The cut comes before the search for the quote: with a name of 300 characters the quote is
    // lost, find returns npos, and the first 255 characters are the name.
    std::string_view name = LeftChars(macro.substr(kFileOpenPrefix.size()), kMaxDocumentNameChars);
    name = name.substr(0, name.find('"'));
    // No document: opening "" would load the default document as if it were a named one.
    if (name.empty())
        return std::nullopt;
    return std::string(name);
}

void ExecuteDdeMacro(std::string_view macro, const std::function<void(const std::string&)>& openFile)
{
    if (const std::optional<std::string> name = ParseFileOpenMacro(macro))
        openFile(*name);
    else
        ShowInformationMessage(LoadStrFmt(2190, "Invalid DDE message %s", {macro}));
}

std::string DdeServiceName()
{
    return ChangeFileExt(ExtractFileName(platform::ProgramPath()), "");
}

TDdeServer::TDdeServer(std::string service, std::string topic, QObject* parent)
    : TDdeServer(std::move(service), std::move(topic), Limits{}, parent)
{
}

TDdeServer::TDdeServer(std::string service, std::string topic, Limits limits, QObject* parent)
    : QObject(parent), socketPath_(RuntimeFolder() + service + "." + topic), limits_(limits),
      server_(new QLocalServer(this))
{
    // Must be set before listen(), since Qt applies the access rights when it creates the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TDdeServer::acceptConnections);
}

TDdeServer::~TDdeServer()
{
    server_->close();  // removes the socket file
}

// Both results end in a delimiter, because the constructor appends the socket's name directly.
std::string TDdeServer::RuntimeFolder()
{
    const std::optional<std::string> runtime = platform::GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty() && platform::IsPrivateFolder(*runtime))
        return IncludeTrailingPathDelimiter(*runtime);
    return IncludeTrailingPathDelimiter(platform::PrivateTempFolder());
}

bool TDdeServer::listen()
{
    const QString path = ToQt(socketPath_);
    // Qt binds the socket under another name and renames it into place, which would take the name
    // from a running copy: ask first whether one answers.
    QLocalSocket probe;
    probe.connectToServer(path);
    // Blocks the caller for up to half a second.
    if (probe.waitForConnected(500)) {
        probe.abort();
        LogFmt("DDE: another running copy serves %s", {socketPath_}, lvWarning);
        return false;
    }
    // Nobody answers: whatever is there was left by a copy that ended without cleaning up.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        LogFmt("DDE: cannot listen on %s: %s", {socketPath_, server_->errorString().toStdString()}, lvError);
        return false;
    }
    // Qt leaves the owner's execute bit set, which means nothing on a socket.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void TDdeServer::close()
{
    if (server_->isListening())
        LogFmt("DDE: no longer serving %s", {socketPath_}, lvInfo);
    server_->close();
}

void TDdeServer::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Refused before open_ is raised and before any handler is connected, so the count needs
        // no correction.
        if (open_ >= limits_.maxConnections) {
            LogFmt("DDE: %d conversations open, another one refused", {open_}, lvWarning);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++open_;
        // One byte above the limit is enough to tell a macro that is too long: with a limit of
        // 1000, reading the 1001st byte proves it.
        socket->setReadBufferSize(limits_.maxMacroBytes + 1);
        auto* buffer = new QByteArray;
        // The handlers share this buffer, so it lives exactly as long as the socket object.
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        socket->setProperty("finished", false);
        const auto finished = [socket] { return socket->property("finished").toBool(); };
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [this, socket] { drop(socket, "took too long"); });
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer, finished] {
            if (finished())
                return;
            buffer->append(socket->read(limits_.maxMacroBytes + 1 - buffer->size()));
            if (buffer->size() > limits_.maxMacroBytes)
                drop(socket, "sent too much");
        });
        // The macro is complete when the client has closed its side.
        connect(socket, &QLocalSocket::disconnected, socket, [this, socket, buffer, finished] {
            if (finished())
                return;
            // Picks up bytes that arrived since the last readyRead.
            buffer->append(socket->read(limits_.maxMacroBytes + 1 - buffer->size()));
            if (buffer->size() > limits_.maxMacroBytes) {
                drop(socket, "sent too much");
                return;
            }
            const QString macro = QString::fromUtf8(*buffer);
            // Ends the conversation before the signal, so a timeout that fires while a receiver
            // runs an event loop finds it finished.
            finish(socket);
            // A conversation that ends without a macro (a copy asking whether one runs) is no message.
            if (!macro.isEmpty())
                emit macroReceived(macro);
        });
        // Started once and not renewed by incoming data, so the limit covers the whole
        // conversation.
        timer->start(limits_.timeoutMs);
    }
}

// The property makes a second call harmless, so open_ drops once per accepted conversation.
void TDdeServer::finish(QLocalSocket* socket)
{
    if (socket->property("finished").toBool())
        return;
    socket->setProperty("finished", true);
    --open_;
    socket->deleteLater();
}

void TDdeServer::drop(QLocalSocket* socket, const char* reason)
{
    if (socket->property("finished").toBool())
        return;
    LogFmt("DDE: conversation closed unread: the client %s", {reason}, lvWarning);
    // Must precede abort(), which can emit disconnected at once; that handler would otherwise take
    // the partial text for a complete macro.
    finish(socket);
    socket->abort();
}

}  // namespace kelvara
