// Entry of every test program without windows: the cases run in a home of their own.
#include "TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    useTemporaryHome();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
