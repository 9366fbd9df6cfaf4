/*
 * Fetches one address asynchronously and reports either the whole body or a failure. GetString
 * starts the request and connects the reply's signals; from then on the event loop drives the
 * reading, the redirect check and the finish. A non-null reply_ is what marks a request as
 * running, so success, failure and abort all go through DropReply, which clears it before a
 * handler is called.
 */
#include "shell/HTTPGet.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QStringList>
#include <QUrl>

#include "Common/Logging.h"

namespace kelvara {

namespace {

// The HTTP proxy of a proxy setting: "host[:port]", "http://host[:port]" or a list such as
// "http=host:port https=host:port" (its "http=" entry, else its first). Nothing for an empty setting.
QNetworkProxy ProxyOf(const std::string& setting, const std::string& user, const std::string& password)
{
    const QStringList entries = QString::fromStdString(setting).split(QRegularExpression("[ ;]"), Qt::SkipEmptyParts);
    // An explicit NoProxy keeps the request from picking up an application-wide proxy.
    if (entries.isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
    QString chosen = entries.first();
    for (const QString& entry : entries) {
        if (entry.startsWith("http=", Qt::CaseInsensitive)) {
            chosen = entry;
            break;
        }
    }
    // "http=proxy1:8080 https=proxy2:8443" has chosen "http=proxy1:8080", cut here to
    // "proxy1:8080". The scheme added next is needed because QUrl would otherwise take "proxy1"
    // for the scheme; the result is host proxy1, port 8080.
    if (const qsizetype equals = chosen.indexOf('='); equals >= 0) chosen = chosen.mid(equals + 1);
    if (!chosen.contains("://")) chosen.prepend("http://");
    const QUrl url(chosen);
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), static_cast<quint16>(url.port(80)),
                         QString::fromStdString(user), QString::fromStdString(password));
}

}  // namespace

THTTPGet::THTTPGet(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    // Credentials come from the settings only; a server or proxy that refuses them ends the request.
    manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

THTTPGet::~THTTPGet()
{
    Abort();
}

void THTTPGet::GetString()
{
    if (Busy()) return;
    errorText_.clear();
    body_.clear();
    manager_->setProxy(ProxyOf(Proxy, ProxyUsername, ProxyPassword));

    const QUrl url(QString::fromStdString(URL));
    scheme_ = url.scheme();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(UserAgent));
    request.setRawHeader("Accept", QByteArray::fromStdString(AcceptTypes));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(static_cast<int>(Timeout.count()));

    QNetworkReply* reply = manager_->get(request);
    reply_ = reply;
    // Qt keeps what the socket delivers until it is read; read as it comes, so the limit holds.
    reply->setReadBufferSize(64 * 1024);
    connect(reply, &QNetworkReply::readyRead, this, &THTTPGet::ReadAvailable);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        // A declared length over the limit ends the request before the body is read; an answer
        // without one is caught by the count in ReadAvailable.
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxResponseBytes) Fail("the answer is larger than 1 MB");
    });
    connect(reply, &QNetworkReply::redirected, this, &THTTPGet::Redirected);
    connect(reply, &QNetworkReply::sslErrors, this, [](const QList<QSslError>& errors) {
        for (const QSslError& error : errors) LogInfo("Update check: certificate error: " + error.errorString().toStdString());
    });
    connect(reply, &QNetworkReply::finished, this, &THTTPGet::Finished);
}

void THTTPGet::Abort()
{
    DropReply();
}

void THTTPGet::ReadAvailable()
{
    // Asks for one byte past the limit, so a body of exactly 1048576 bytes passes and one of
    // 1048577 is seen as too large.
    body_ += reply_->read(MaxResponseBytes + 1 - body_.size());
    if (body_.size() > MaxResponseBytes) Fail("the answer is larger than 1 MB");
}

void THTTPGet::Redirected(const QUrl& url)
{
    if (url.scheme().compare(scheme_, Qt::CaseInsensitive) != 0) {
        Fail("redirect to another scheme refused: " + url.scheme().toStdString());
        return;
    }
    // Under UserVerifiedRedirectPolicy Qt follows the redirect only after this signal.
    emit reply_->redirectAllowed();
}

void THTTPGet::Finished()
{
    if (reply_->error() != QNetworkReply::NoError) {
        Fail(reply_->errorString().toStdString());
        return;
    }
    // Takes the bytes still buffered at the end; this may call Fail, which has then already
    // dropped the reply.
    ReadAvailable();
    if (!Busy()) return;  // too large: reported
    // Dropped before the handler runs, and the body moved to a local, so that the handler can call
    // GetString again.
    DropReply();
    const std::string response = body_.toStdString();
    body_.clear();
    if (OnDoneString) OnDoneString(this, response);
}

void THTTPGet::DropReply()
{
    if (reply_.isNull()) return;
    QNetworkReply* reply = reply_;
    // abort() can emit finished at once, so the pointer is cleared and the signals disconnected
    // first. Deletion is deferred because this often runs inside one of the reply's own signals.
    reply_.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void THTTPGet::Fail(const std::string& reason)
{
    DropReply();
    body_.clear();
    // Set before OnError, whose handler can then read ErrorText.
    errorText_ = reason;
    LogInfo("Update check failed: " + reason);
    if (OnError) OnError(this);
}

}  // namespace kelvara
