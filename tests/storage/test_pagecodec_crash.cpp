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

// Fills a new encrypted database with rows carrying PARENTMARKER; returns the digest of its rows.
std::string makeDatabase(const std::string& file) {
    TDISQLite3Database db(file);
    db.Password = "crash pw";
    db.CreateDatabase();
    db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT)");
    db.Execute("BEGIN");
    for (int i = 0; i < 3000; ++i)
        db.Execute("INSERT INTO t (txt) VALUES ('PARENTMARKER-" + std::to_string(i) + "-' || hex(randomblob(30)))");
    db.Execute("COMMIT");
    return digest(db);
}

struct Killed {
    bool ready = false;     // the child reached the middle of its transaction
    bool signalled = false;
    Bytes journal, file;    // as they were while the transaction ran
};

// Runs childTransaction in a child process and kills it in the middle, leaving a hot journal.
Killed killMidTransaction(const std::string& file) {
    Killed k;
    int fds[2];
    if (pipe(fds) != 0) return k;
    const pid_t pid = fork();
    if (pid < 0) return k;
    if (pid == 0) {
        close(fds[0]);
        childTransaction(file, fds[1]);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    k.ready = poll(&p, 1, 30000) == 1 && [&] {
        char c;
        return read(fds[0], &c, 1) == 1;
    }();
    close(fds[0]);
    k.journal = readFile(file + "-journal");
    k.file = readFile(file);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    k.signalled = WIFSIGNALED(status);
    return k;
}

}  // namespace

TEST(PageCodecCrash, KilledTransactionRollsBackFromHotJournal) {
    QTemporaryDir tmp;
    const std::string file = tmp.filePath("crash.db").toStdString();
    const std::string journal = file + "-journal";
    const std::string before = makeDatabase(file);
    const Bytes rawBefore = readFile(file);

    const Killed k = killMidTransaction(file);
    ASSERT_TRUE(k.ready) << "child did not reach the middle of its transaction";
    ASSERT_TRUE(k.signalled);

    // Mid-transaction: the journal holds the old pages, none of them readable; the file already
    // holds some new pages, none of them readable either.
    ASSERT_GT(k.journal.size(), 4096u);
    EXPECT_FALSE(contains(k.journal, "PARENTMARKER"));
    EXPECT_FALSE(contains(k.journal, "CHILDMARKER"));
    EXPECT_NE(k.file, rawBefore) << "no page reached the file before the kill";
    EXPECT_FALSE(contains(k.file, "CHILDMARKER"));
    ASSERT_TRUE(exists(journal)) << "no hot journal left behind";

    TDISQLite3Database db(file);
    db.Password = "crash pw";
    EXPECT_EQ(digest(db), before);
    EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(exists(journal));
    db.Close();
    EXPECT_EQ(readFile(file), rawBefore);
}

// The first to open the file after the crash may bring the wrong password or none. The engine plays
// the hot journal back before it reads page 1, through whatever key it was given: CBC under one key
// and one IV gives the stored bytes back, so the file is restored all the same, and the open fails as
// "not a database" without harm.
TEST(PageCodecCrash, HotJournalMetWithAWrongPasswordLeavesTheOldContent) {
    struct Case {
        const char* what;
        const char* password;
    };
    for (const Case& c : {Case{"wrong password", "not the one"}, Case{"no password", ""}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const std::string file = tmp.filePath("crash.db").toStdString();
        const std::string before = makeDatabase(file);
        const Bytes rawBefore = readFile(file);
        const Killed k = killMidTransaction(file);
        ASSERT_TRUE(k.ready && k.signalled);
        ASSERT_TRUE(exists(file + "-journal"));
        {
            TDISQLite3Database wrong(file);
            wrong.Password = c.password;
            try {
                scalar(wrong, "SELECT count(*) FROM t");
                ADD_FAILURE() << "opened";
            } catch (const ESQLite3& e) {
                EXPECT_EQ(e.ErrorCode(), 26) << e.what();
            }
        }
        EXPECT_EQ(readFile(file), rawBefore);
        TDISQLite3Database db(file);
        db.Password = "crash pw";
        EXPECT_EQ(digest(db), before);
        EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
    }
}
