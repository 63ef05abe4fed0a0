// galvtool commands around the database handle and the ciphers: SQL on plain and encrypted
// databases, string and file encryption.
#include <iostream>

#include <QString>

#include "galvtool/command.h"
#include "storage/base/codepage.h"
#include "storage/crypto/filecipher.h"
#include "storage/crypto/stringcipher.h"
#include "storage/db/sqlitedb.h"
#include "workspace/repertory/repertory_open.h"

namespace {

// Command-line texts arrive as UTF-8; passwords and strings are code page 1250 inside the program.
std::string cp(const std::string& utf8) { return galv::cp1250::fromUtf8(utf8); }
// Paths take the local encoding and skip the step to code page 1250 that passwords and texts go
// through.
QString path(const std::string& arg) { return QString::fromLocal8Bit(arg.c_str()); }

GALV_COMMAND("sql", "[--password P | --builtin] [--create] DB STATEMENT...",
             "run SQL statements on DB (encrypted with password P, or --builtin: the built-in repertory password), "
             "printing result rows tab-separated; --create makes a new database file",
             [](const galvtool::Args& a) -> int {
                 galvtool::Args rest;
                 std::string password;
                 bool create = false;
                 for (size_t i = 0; i < a.size(); ++i) {
                     // Options count only while rest is empty, that is before the database name. A
                     // later argument that starts with two dashes, such as an SQL comment, is
                     // passed on as a statement.
                     if (rest.empty() && a[i] == "--password") {
                         if (i + 1 >= a.size()) throw galvtool::UsageError{"--password needs a value"};
                         // The increment consumes the value, so the loop does not take it for the
                         // database name. When both password options are given, the later one
                         // wins.
                         password = cp(a[++i]);
                     } else if (rest.empty() && a[i] == "--builtin") {
                         password = galv::BuiltInRepertoryPassword();
                     } else if (rest.empty() && a[i] == "--create") {
                         create = true;
                     } else {
                         rest.push_back(a[i]);
                     }
                 }
                 if (rest.size() < 2) throw galvtool::UsageError{"expected a database and at least one statement"};
                 galv::TDISQLite3Database db(rest[0]);
                 // Must be set before the next line, which opens or creates the file with it.
                 db.Password = password;
                 create ? db.CreateDatabase() : db.Open();
                 for (size_t i = 1; i < rest.size(); ++i) {
                     // The statements run in order on one handle, so a BEGIN in one argument and a
                     // COMMIT in a later one belong together. An error ends the command, and the
                     // statements after it do not run.
                     db.Execute(rest[i], [](const std::vector<std::string>& row) {
                         for (size_t c = 0; c < row.size(); ++c) std::cout << (c ? "\t" : "") << row[c];
                         std::cout << '\n';
                     });
                 }
                 return 0;
             });

GALV_COMMAND("encrypt-string", "PASSPHRASE TEXT", "print TEXT enciphered with PASSPHRASE as stored in case files",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected a pass phrase and a text"};
                 // Text and pass phrase are both converted first, because the cipher works on the
                 // bytes of code page 1250. The result is printed as it comes.
                 std::cout << galv::EncryptString(cp(a[1]), cp(a[0])) << '\n';
                 return 0;
             });

GALV_COMMAND("decrypt-string", "PASSPHRASE TEXT", "print the plain text of an enciphered TEXT",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected a pass phrase and a text"};
                 // The enciphered text goes in unconverted, matching how encrypt-string prints it.
                 // Only the plain text is turned back into UTF-8.
                 std::cout << galv::cp1250::toUtf8(galv::DecryptString(a[1], cp(a[0]))) << '\n';
                 return 0;
             });

GALV_COMMAND("encrypt-file", "PASSWORD IN OUT",
             "encipher file IN into OUT as an exchange file is enciphered; IN is emptied and deleted",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 3) throw galvtool::UsageError{"expected a password, an input and an output file"};
                 galv::TCrypter crypter;
                 // The password comes first on the command line but last in the call.
                 crypter.EncryptFile(path(a[1]), path(a[2]), cp(a[0]));
                 return 0;
             });

GALV_COMMAND("decrypt-file", "PASSWORD IN OUT", "decipher file IN into OUT (IN is kept)",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 3) throw galvtool::UsageError{"expected a password, an input and an output file"};
                 galv::TCrypter crypter;
                 // Set before the call so that the reason for a failure reaches stderr, while the
                 // exit code comes from the result alone.
                 crypter.OnError = [](const QString& t) { std::cerr << t.toStdString() << '\n'; };
                 return crypter.DecryptFile(path(a[1]), path(a[2]), cp(a[0])) ? 0 : 1;
             });

}  // namespace
