/*
 * Exercises an in-memory table whose rows pass through one buffer: a row is filled in buf, then
 * stored by add or put, and get copies a stored row back into buf. Positions count from 1, and
 * pointer() names the row that a plain put or erase acts on. Keys decide where rows are placed and
 * how they are found.
 */
#include "runtime/core/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    long date;
    long time;
    rt::Str<8> name;
    long id;
};

// Only fills the buffer; the row enters the queue when the caller calls add.
void addRow(rt::Queue<Row>& q, long date, long time, const char* name, long id) {
    q.buf = Row{date, time, name, id};
}

std::vector<long> ids(rt::Queue<Row>& q) {
    std::vector<long> out;
    for (std::size_t i = 1; i <= q.records(); ++i) out.push_back(q[i].id);
    return out;
}

TEST(Queue, AddInKeyOrderWithDescendingKeysAndDuplicates) {
    rt::Queue<Row> q;
    const auto newestFirst = rt::QueueKey<Row>(rt::desc(&Row::date), rt::asc(&Row::time));
    struct In {
        long date, time, id;
    };
    // Ids 2 and 4 tie on date 12 and time 1, and ids 1 and 6 on date 10 and time 5.
    const In rows[] = {{10, 5, 1}, {12, 1, 2}, {10, 1, 3}, {12, 1, 4}, {11, 9, 5}, {10, 5, 6}};
    for (const auto& r : rows) {
        addRow(q, r.date, r.time, "", r.id);
        q.add(newestFirst);
    }
    // Newest date first, earliest time first within it, duplicates in arrival order.
    EXPECT_EQ(ids(q), (std::vector<long>{2, 4, 5, 3, 1, 6}));
    addRow(q, 11, 0, "", 7);
    q.add(newestFirst);
    // Row 7 goes behind the two rows of date 12 and before id 5, whose time is 9.
    EXPECT_EQ(q.pointer(), 3u);
}

TEST(Queue, SortIsStableAndGetByKeyFindsTheFirstMatch) {
    rt::Queue<Row> q;
    const char* names[] = {"delta", "Alpha", "charlie", "alpha", "Bravo"};
    long id = 0;
    for (const char* n : names) {
        addRow(q, 0, 0, n, ++id);
        q.add();
    }
    // "Alpha" and "alpha" are equal under this key, so id 2 must stay ahead of id 4.
    q.sort(rt::ascNoCase(&Row::name));
    EXPECT_EQ(ids(q), (std::vector<long>{2, 4, 5, 3, 1}));
    q.sort(rt::asc(&Row::name));  // by byte value: capitals first
    EXPECT_EQ(ids(q), (std::vector<long>{2, 5, 4, 3, 1}));

    q.buf.name = "ALPHA";
    EXPECT_FALSE(q.get(rt::asc(&Row::name)));
    EXPECT_EQ(rt::errorCode(), rt::err::kEntryNotFound);
    EXPECT_EQ(q.buf.name, "ALPHA");  // a failed get leaves the buffer alone
    // The rows stand in byte order here, which is not the order of this key; the first match is
    // still "Alpha" at position 1.
    ASSERT_TRUE(q.get(rt::ascNoCase(&Row::name)));
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(q.buf.id, 2);
    EXPECT_EQ(q.pointer(), 1u);

    q.sort(rt::ascNoCase(&Row::name));
    q.buf.name = "CHARLIE";
    ASSERT_TRUE(q.get(rt::ascNoCase(&Row::name)));  // the sorted search
    EXPECT_EQ(q.buf.id, 3);
    EXPECT_EQ(q.pointer(), 4u);
}

TEST(Queue, GetPutDeleteByPosition) {
    rt::Queue<Row> q;
    for (long i = 1; i <= 3; ++i) {
        addRow(q, i, 0, "x", i);
        q.add();
    }
    EXPECT_FALSE(q.get(0));
    EXPECT_FALSE(q.get(4));
    EXPECT_EQ(rt::errorCode(), rt::err::kEntryNotFound);
    ASSERT_TRUE(q.get(2));
    q.buf.id = 20;
    // Writes the buffer over the row fetched last, at position 2.
    ASSERT_TRUE(q.put());
    EXPECT_EQ(ids(q), (std::vector<long>{1, 20, 3}));
    ASSERT_TRUE(q.get(1));
    ASSERT_TRUE(q.erase());
    EXPECT_EQ(ids(q), (std::vector<long>{20, 3}));
    EXPECT_EQ(q.buf.id, 1);  // the buffer keeps the deleted row
    q.free();
    EXPECT_EQ(q.records(), 0u);
    EXPECT_EQ(q.pointer(), 0u);
    // With no current row there is nothing to overwrite, so put fails.
    EXPECT_FALSE(q.put());
}

TEST(Queue, PutWithKeyMovesTheRowToItsPlace) {
    rt::Queue<Row> q;
    const auto byDate = rt::QueueKey<Row>(rt::asc(&Row::date));
    for (long d : {1, 2, 3, 4}) {
        addRow(q, d, 0, "", d);
        q.add(byDate);
    }
    ASSERT_TRUE(q.get(1));
    q.buf.date = 9;
    // Date 9 moves from the front to the end, and the pointer follows the row.
    ASSERT_TRUE(q.put(byDate));
    EXPECT_EQ(ids(q), (std::vector<long>{2, 3, 4, 1}));
    EXPECT_EQ(q.pointer(), 4u);
    // A plain put that breaks the order makes get by key search every row.
    ASSERT_TRUE(q.get(1));
    // The dates now stand as 8, 3, 4, 9, so a search trusting the order could miss a row.
    q.buf.date = 8;
    ASSERT_TRUE(q.put());
    q.buf.date = 3;
    ASSERT_TRUE(q.get(byDate));
    EXPECT_EQ(q.buf.id, 3);
}

}  // namespace
