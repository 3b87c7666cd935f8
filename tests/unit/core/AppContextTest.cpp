/*
 * A context makes a singleton at the first get<T>() and destroys those it holds, newest first,
 * when it ends; the destructors below log to the shared list destroyed.
 */
#include "platform/AppContext.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

QStringList destroyed;

struct First {
    ~First() { destroyed << "first"; }
};
struct Second {
    // First is complete before Second is, so it counts as the older one and goes last.
    Second() { AppContext::current().get<First>(); } // made on the way
    ~Second() { destroyed << "second"; }
};

}

TEST(AppContext, MakesEachSingletonOnceAndReleasesNewestFirst)
{
    destroyed.clear();
    {
        AppContext context;
        Second& second = context.get<Second>();
        EXPECT_EQ(&second, &context.get<Second>());
        EXPECT_TRUE(context.has<First>());
    }
    EXPECT_EQ(destroyed, (QStringList{"second", "first"}));
}

TEST(AppContext, AFreshContextStartsClean)
{
    int* firstAddress = nullptr;
    {
        AppContext context;
        context.provide<int>(std::make_unique<int>(7));
        firstAddress = &context.get<int>();
        EXPECT_EQ(context.get<int>(), 7);
    }
    AppContext context;
    // The 7 provided to the earlier context is gone, and get() makes a new int of 0.
    EXPECT_FALSE(context.has<int>());
    EXPECT_EQ(context.get<int>(), 0);
    (void)firstAddress;
}
