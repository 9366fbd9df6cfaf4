/*
 * Lists a row's six stored values, fills a new row from given ones, and reads them from a legacy
 * stream in the stream's fixed order.
 */
#include "KvrCommon/TZRow.h"

#include "CommonUtils/persistence/ComponentReader.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TTZRow, [](auto& c) {
    c.Property("username", &TTZRow::username)
        .Property("location", &TTZRow::location)
        .Property("timezone", &TTZRow::timezone)
        .Property("startDay", &TTZRow::startDay)
        .Property("endDay", &TTZRow::endDay)
        .Property("dstRule", &TTZRow::dstRule);
})

std::unique_ptr<TTZRow> TTZRow::CreateF(std::string user, std::string loc, std::string tz, double startDay,
                                        double endDay, std::string dstRl)
{
    auto row = New<TTZRow>();
    row->username = std::move(user);
    row->location = std::move(loc);
    row->timezone = std::move(tz);
    row->startDay = startDay;
    row->endDay = endDay;
    row->dstRule = std::move(dstRl);
    return row;
}

void TTZRow::ReadLegacyData(TComponentReader& reader, std::int32_t version)
{
    username = reader.ReadString();
    location = reader.ReadString();
    timezone = reader.ReadString();
    startDay = reader.ReadDate();
    endDay = reader.ReadDate();
    // Streams before version 5 carry no rule for a row, so none is read: a version 4 row gets "DST
    // OFF", and trying to read a string there would consume what follows endDay.
    dstRule = version >= 5 ? reader.ReadString() : "DST OFF";
}

}  // namespace kelvara
