// One rule tells a server from a file wherever a database is named (the host's --db, lotes-db,
// LOTES_DB_SERVER): what libpq reads as a connection string is a server, anything else a path.
#include "platform/db/postgres/PostgresConnection.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionString, WhatLibpqReadsIsAServerAndAnythingElseAFile) {
    struct Case {
        const char* text;
        bool server;
    } const cases[] = {
        {"host=/srv/lotes dbname=lotes user=lotes_admin", true},
        {"sslmode=require host=lotes-server dbname=lotes", true}, // any keyword may come first
        {"password=Secr3t host=lotes-server dbname=lotes", true},
        {"  application_name=lotes dbname=lotes", true},
        {"postgresql://lotes-server/lotes", true},
        {"postgres://operador@lotes-server:5433/lotes?sslmode=require", true},
        {"build/demo.db", false},
        {"/tmp/a=b.db", false}, // "/tmp/a" is no keyword of libpq's
        {"my folder/lotes.db", false},
        {"demo", false},
        {"", false},
        {"   ", false},
        {"nokeyword=value", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbaccess::postgres::isConnectionString(QString::fromUtf8(c.text)), c.server) << c.text;
}

} // namespace
