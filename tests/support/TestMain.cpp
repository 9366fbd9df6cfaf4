#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Numbers are never read or written through the locale; make any slip visible in tests.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
