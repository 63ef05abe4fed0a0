// A process killed in the middle of a transaction on an encrypted database: the hot journal it
// leaves behind (encrypted images, checksums over the encrypted images) must roll the file back.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "storage/db/sqlitedb.h"

using namespace galv;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
bool contains(const Bytes& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}
bool exists(const std::string& path) { return std::ifstream(path).good(); }

std::string scalar(TDISQLite3Database& db, const std::string& sql) {
    TDISqlite3UniDirQuery q(&db);
    q.Open(sql);
    return q.Eof() ? std::string("<none>") : q.AsUtf8(0);
}

// Row count and a hash of every row in order (short enough to print when it differs).
std::string digest(TDISQLite3Database& db) {
    const std::string all = scalar(db, "SELECT group_concat(id || '=' || txt, ',') FROM (SELECT * FROM t ORDER BY id)");
    return scalar(db, "SELECT count(*) FROM t") + ":" + std::to_string(std::hash<std::string>{}(all));
}

// In the child: a transaction that rewrites every page with a cache too small to hold it, so pages
// reach the file before the end; then it tells the parent and waits to be killed.
[[noreturn]] void childTransaction(const std::string& file, int ready) {
    try {
        TDISQLite3Database db(file);
        db.Password = "crash pw";
        db.Execute("PRAGMA cache_size=8");
        db.Execute("BEGIN");
        db.Execute("UPDATE t SET txt = 'CHILDMARKER' || id || hex(randomblob(50))");
        db.Execute("INSERT INTO t (txt) SELECT 'CHILDMARKER-new' || hex(randomblob(100)) FROM t LIMIT 500");
        db.Execute("DELETE FROM t WHERE id % 7 = 0");
        char c = 'r';
        if (write(ready, &c, 1) != 1) _exit(3);
        for (;;) pause();
    } catch (...) {
        _exit(2);
    }
}

}  // namespace

TEST(PageCodecCrash, KilledTransactionRollsBackFromHotJournal) {
    QTemporaryDir tmp;
    const std::string file = tmp.filePath("crash.db").toStdString();
    const std::string journal = file + "-journal";
    std::string before;
    {
        TDISQLite3Database db(file);
        db.Password = "crash pw";
        db.CreateDatabase();
        db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT)");
        db.Execute("BEGIN");
        for (int i = 0; i < 3000; ++i)
            db.Execute("INSERT INTO t (txt) VALUES ('PARENTMARKER-" + std::to_string(i) + "-' || hex(randomblob(30)))");
        db.Execute("COMMIT");
        before = digest(db);
    }
    const Bytes rawBefore = readFile(file);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        childTransaction(file, fds[1]);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    const bool ready = poll(&p, 1, 30000) == 1 && [&] {
        char c;
        return read(fds[0], &c, 1) == 1;
    }();
    close(fds[0]);

    // Mid-transaction: the journal holds the old pages, none of them readable; the file already
    // holds some new pages, none of them readable either.
    const Bytes j = readFile(journal);
    const Bytes mid = readFile(file);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(ready) << "child did not reach the middle of its transaction";
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_GT(j.size(), 4096u);
    EXPECT_FALSE(contains(j, "PARENTMARKER"));
    EXPECT_FALSE(contains(j, "CHILDMARKER"));
    EXPECT_NE(mid, rawBefore) << "no page reached the file before the kill";
    EXPECT_FALSE(contains(mid, "CHILDMARKER"));
    ASSERT_TRUE(exists(journal)) << "no hot journal left behind";

    TDISQLite3Database db(file);
    db.Password = "crash pw";
    EXPECT_EQ(digest(db), before);
    EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(exists(journal));
    db.Close();
    EXPECT_EQ(readFile(file), rawBefore);
}
