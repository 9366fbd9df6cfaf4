// The built-in zone display names, in the order the zone list shows them. The standard offset of a
// zone is read out of its name; lookups by offset text take the first match in this order.
// Documents store the names, so a name stays as it is while it holds true. A place that has left
// its name's offset is named anew at its present one, after the names that already carry that
// offset (so every offset's first match stays); the names left behind still load and chart by the
// offset written in them.
#pragma once

#include <array>
#include <string_view>

namespace kelvara {

inline constexpr std::array<std::string_view, 80> ZoneNames{
    "(GMT-11:00) Midway Island",
    "(GMT-10:00) Hawaii",
    "(GMT-09:00) Alaska",
    "(GMT-08:00) Pacific Time (US & Canada); Tijuana",
    "(GMT-07:00) Mountain Time (US & Canada)",
    "(GMT-07:00) Arizona",
    "(GMT-06:00) Saskatchewan",
    "(GMT-06:00) Mexico City",
    "(GMT-06:00) Central Time (US & Canada)",
    "(GMT-06:00) Central America",
    "(GMT-05:00) Indiana (East)",
    "(GMT-05:00) Eastern Time (US & Canada)",
    "(GMT-05:00) Bogota, Lima, Quito",
    "(GMT-04:00) Santiago",
    "(GMT-04:00) Caracas, La Paz",
    "(GMT-04:00) Atlantic Time (Canada)",
    "(GMT-04:00) Georgetown",
    "(GMT-03:30) Newfoundland",
    "(GMT-03:00) Buenos Aires",
    "(GMT-03:00) Brasilia",
    "(GMT-02:00) Mid-Atlantic",
    "(GMT-02:00) Greenland",
    "(GMT-01:00) Cape Verde Is.",
    "(GMT-01:00) Azores",
    "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London",
    "(GMT) Monrovia",
    "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
    "(GMT+01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague",
    "(GMT+01:00) Brussels, Copenhagen, Madrid, Paris",
    "(GMT+01:00) Sarajevo, Skopje, Warsaw, Zagreb",
    "(GMT+01:00) West Central Africa",
    "(GMT+01:00) Casablanca",
    "(GMT+02:00) Athens",
    "(GMT+02:00) Bucharest",
    "(GMT+02:00) Cairo",
    "(GMT+02:00) Harare, Pretoria",
    "(GMT+02:00) Helsinki, Riga, Tallinn",
    "(GMT+02:00) Jerusalem",
    "(GMT+02:00) Sofija, Vilnius",
    "(GMT+03:00) Baghdad",
    "(GMT+03:00) Kuwait, Riyadh",
    "(GMT+03:00) Moscow, St. Petersburg, Volgograd",
    "(GMT+03:00) Nairobi",
    "(GMT+03:00) Istanbul, Minsk",
    "(GMT+03:30) Tehran",
    "(GMT+04:00) Abu Dhabi, Muscat",
    "(GMT+04:00) Baku, Tbilisi, Yerevan",
    "(GMT+04:30) Kabul",
    "(GMT+05:00) Ekaterinburg",
    "(GMT+05:00) Islamabad, Karachi, Tashkent",
    "(GMT+05:00) Almaty, Astana",
    "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi",
    "(GMT+05:30) Sri Jayawardenepura",
    "(GMT+05:45) Kathmandu",
    "(GMT+06:00) Dhaka",
    "(GMT+06:30) Rangoon",
    "(GMT+07:00) Bangkok, Hanoi, Jakarta",
    "(GMT+07:00) Krasnoyarsk",
    "(GMT+07:00) Novosibirsk",
    "(GMT+08:00) Beijing, Chongqing, Hong Kong, Urumqi",
    "(GMT+08:00) Irkutsk, Ulaan Bataar",
    "(GMT+08:00) Kuala Lumpur, Singapore",
    "(GMT+08:00) Perth",
    "(GMT+08:00) Taipei",
    "(GMT+09:00) Osaka, Sapporo, Tokyo",
    "(GMT+09:00) Seoul",
    "(GMT+09:00) Yakutsk",
    "(GMT+09:30) Adelaide",
    "(GMT+09:30) Darwin",
    "(GMT+10:00) Brisbane",
    "(GMT+10:00) Canberra, Melbourne, Sydney",
    "(GMT+10:00) Guam, Port Moresby",
    "(GMT+10:00) Hobart",
    "(GMT+10:00) Vladivostok",
    "(GMT+11:00) Magadan, Solomon Is., New Caledonia",
    "(GMT+12:00) Auckland, Wellington",
    "(GMT+12:00) Fiji, Kamchatka, Marshall Is.",
    "(GMT+12:00) Eniwetok, Kwajalein",
    "(GMT+13:00) Nuku'alofa",
    "(GMT+13:00) Samoa",
};

// What the machine's zone is called when no built-in name carries its offset. Like any text
// without "GMT" or "UTC" it reads as offset 0.
inline constexpr std::string_view UnknownZoneName = "Unknown - please set manually";

}  // namespace kelvara
