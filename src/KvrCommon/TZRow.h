// TTZRow: one participant row of the chart document.
#pragma once

#include <string>

#include "CommonUtils/persistence/SerializableObject.h"

namespace kelvara {

class TComponentReader;

class TTZRow : public TSerializableObject {
    KELVARA_CLASS(TTZRow, TSerializableObject)

public:
    // A row with the six values.
    static std::unique_ptr<TTZRow> CreateF(std::string user, std::string loc, std::string tz, double startDay,
                                           double endDay, std::string dstRl);

    // The row's values in the legacy component stream, laid out by the document's format version.
    void ReadLegacyData(TComponentReader& reader, std::int32_t version);

    std::string username;
    std::string location;
    std::string timezone;  // a zone display name
    double startDay = 0;   // time of day only (date part 0)
    double endDay = 0;
    std::string dstRule;

protected:
    TTZRow() = default;
};

}  // namespace kelvara
