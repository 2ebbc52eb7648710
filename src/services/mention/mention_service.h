#pragma once

#include "models/mention/mention_page.h"
#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppHttpClient;

// One cursor-paged mention feed of the forum web site: an endpoint under
// "/pcmapi/pc/space/v1/", fixed query parameters and the reader of its records. It keeps no
// state between calls.
//
// getList() sends a GET of the endpoint with the fixed parameters and, after the first page,
// "pageStr" = the cursor (one percent-encoded value, so a cursor cannot add or cut parameters).
// Every failure is thrown: transport errors unchanged, a status other than 200 as
// HttpStatusException "Failed to get http response.", a body that is not a whole valid page as
// JsonFormatException. A page is never answered in part.
template <typename T>
class MentionService {
public:
    using QueryParameters = QList<QPair<QString, QString>>;
    using Reader = std::function<T(const Json&)>;

    MentionService(QString endpoint, Reader fromJson, QueryParameters queryParameters,
                   AppHttpClient& client);
    virtual ~MentionService() = default;

    MentionService(const MentionService&) = delete;
    MentionService& operator=(const MentionService&) = delete;

    const QString& endpoint() const { return m_endpoint; }
    const QueryParameters& queryParameters() const { return m_queryParameters; }
    // The feed's address on the forum web site, without a query.
    QUrl baseUrl() const;
    // The address of one page: the first without a cursor.
    QUrl pageUrl(const std::optional<QString>& currentPageStr) const;

    virtual QCoro::Task<MentionPage<T>> getList(std::optional<QString> currentPageStr = {});

    // Reads a feed answer's body with this service's record reader.
    MentionPage<T> readPage(QByteArrayView body) const;

private:
    QString m_endpoint;
    Reader m_fromJson;
    QueryParameters m_queryParameters;
    AppHttpClient& m_client;
};
