// Real FTP servers on loopback for the FTP tests: vsftpd (plain, explicit and implicit FTPS,
// with a certificate made by openssl for the test) and a small scripted peer in Python for what
// vsftpd cannot serve (hostile listings, MLSD, MFMT, a login folder other than "/"). Each runs in
// a private folder on free ports and is stopped by its process id. When a server cannot start
// (vsftpd needs root), the test says why and is skipped, never passed.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/filemanager/loopback_port.h"
#include "tests/support/file_bytes.h"


namespace FtpTestServers {

// A free loopback port, given up at once: only for a server that cannot pick its own.
inline int FreePort() { return LoopbackPort(false).port; }

inline bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Whether the socket listening on 127.0.0.1:port is one of process pid's: a port chosen before a
// server started may have been taken meanwhile by another test's server, which would answer in
// its place.
inline bool ListensInProcess(pid_t pid, int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line, inode;
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", unsigned(port));
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, node;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node;
    if (local == wanted && state == "0A") inode = node;  // 0A: listening
  }
  if (inode.empty()) return false;
  const std::string target = "socket:[" + inode + "]", fds = "/proc/" + std::to_string(pid) + "/fd/";
  for (int fd = 0; fd < 1024; ++fd) {
    char link[64] = {};
    const ssize_t n = readlink((fds + std::to_string(fd)).c_str(), link, sizeof link - 1);
    if (n > 0 && target == std::string(link, size_t(n))) return true;
  }
  return false;
}

// The port a server wrote to `path` once it listened; 0 when it ended or did not write it in time.
inline int WaitForPortFile(pid_t pid, const std::string& path) {
  for (int i = 0; i < 300; ++i) {
    const int port = std::atoi(QuorvexTest::ReadBytes(path).c_str());
    if (port > 0) return port;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return 0;
    usleep(10000);
  }
  return 0;
}

inline bool Run(const std::string& shell) { return std::system(shell.c_str()) == 0; }

// Starts argv in its own process group with output to `log`; the pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  // The server starts with no signal blocked: a mask held around the fork (the thread sanitizer
  // blocks every signal there) would outlive the exec and leave it deaf to the SIGTERM that stops it.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

inline bool WaitUntilAccepting(pid_t pid, int port) {
  for (int i = 0; i < 300; ++i) {
    if (Accepts(port)) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    usleep(10000);
  }
  return false;
}

inline void StopGroup(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

// The public-key pin ("sha256//" + Base64) of dir/cert.pem, computed by openssl.
inline bool PinOfCertificate(const std::string& dir, std::string& pin) {
  if (!Run("cd '" + dir + "' && openssl x509 -in cert.pem -pubkey -noout | openssl pkey -pubin -outform der "
           "| openssl dgst -sha256 -binary | base64 > pin.txt"))
    return false;
  pin = QuorvexTest::ReadBytes(dir + "/pin.txt");
  while (!pin.empty() && (pin.back() == '\n' || pin.back() == '\r')) pin.pop_back();
  pin = "sha256//" + pin;
  return true;
}

// A self-signed certificate for 127.0.0.1 and its public-key pin ("sha256//" + Base64).
inline bool MakeCertificate(const std::string& dir, std::string& pin) {
  if (!Run("cd '" + dir + "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
           "-keyout key.pem -out cert.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
           ">/dev/null 2>&1"))
    return false;
  return PinOfCertificate(dir, pin);
}

// A test CA in `caDir` (ca.pem, ca.key), trusted only through G_FtpTestCaFile.
inline bool MakeTestCa(const std::string& caDir) {
  mkdir(caDir.c_str(), 0755);
  return Run("cd '" + caDir + "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
             "-keyout ca.key -out ca.pem -days 2 -subj '/CN=Quorvex Test CA/O=Quorvex Tests' "
             "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign "
             ">/dev/null 2>&1");
}

// dir/cert.pem and dir/key.pem made by `openssl ca`: for the common name `cn` with the
// alternative names `san` (openssl's form, "IP:127.0.0.1,DNS:x"; empty: none), signed by the CA
// in `caDir` or self-signed when it is empty, valid from `start` to `end` (YYYYMMDDHHMMSSZ); and
// its pin.
inline bool MakeSignedCertificate(const std::string& dir, const std::string& caDir, const std::string& cn,
                                  const std::string& san, const std::string& start, const std::string& end,
                                  std::string& pin) {
  const std::string db = dir + "/ca-db";
  mkdir(db.c_str(), 0755);
  QuorvexTest::WriteBytes(db + "/index.txt", "");
  QuorvexTest::WriteBytes(db + "/serial", "1000\n");
  QuorvexTest::WriteBytes(db + "/ca.cnf",
                          "[ca]\ndefault_ca=d\n[d]\ndatabase=" + db + "/index.txt\nnew_certs_dir=" + db +
                              "\nserial=" + db + "/serial\ndefault_md=sha256\npolicy=p\nunique_subject=no\n"
                              "[p]\ncommonName=supplied\n[ext]\nbasicConstraints=CA:FALSE\n" +
                              (san.empty() ? "" : "subjectAltName=" + san + "\n"));
  const std::string signer = caDir.empty() ? "-selfsign -keyfile key.pem"
                                           : "-cert '" + caDir + "/ca.pem' -keyfile '" + caDir + "/ca.key'";
  if (!Run("cd '" + dir + "' && openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
           "-keyout key.pem -out req.csr -subj '/CN=" + cn + "' >/dev/null 2>&1 && openssl ca -batch -notext "
           "-config '" + db + "/ca.cnf' -extensions ext " + signer + " -in req.csr -out cert.pem -startdate " +
           start + " -enddate " + end + " >/dev/null 2>&1"))
    return false;
  return PinOfCertificate(dir, pin);
}

// openssl's date form for now + `days` (negative: in the past).
inline std::string CertDate(int days) {
  const time_t t = time(nullptr) + time_t(days) * 86400;
  struct tm g {};
  gmtime_r(&t, &g);
  char buf[32];
  strftime(buf, sizeof buf, "%Y%m%d%H%M%SZ", &g);
  return buf;
}

// What both servers are: a process group listening on a port, with a private folder, and why it
// could not start.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  std::string dir;
  std::string why;

  bool Fail(const std::string& reason) {
    why = reason;
    return false;
  }
  // Starts the command (its standard error into dir/stderr.txt) and waits until it accepts on
  // the port; `name` says which server did not start. With `portFile` the server picks its port
  // and writes it there once it listens: a port chosen before the start could be taken meanwhile
  // by another test's server, which would then answer in its place.
  bool Launch(const std::vector<std::string>& args, const std::string& name, const std::string& portFile = "") {
    pid = Spawn(args, dir + "/stderr.txt");
    if (!portFile.empty()) port = WaitForPortFile(pid, portFile);
    if (port <= 0 || !WaitUntilAccepting(pid, port)) {
      const std::string err = QuorvexTest::ReadBytes(dir + "/stderr.txt");
      StopGroup(pid);
      return Fail(name + " did not start: " + err);
    }
    if (!ListensInProcess(pid, port)) {
      StopGroup(pid);
      return Fail(name + " did not start: another process listens on port " + std::to_string(port));
    }
    return true;
  }
  ~ServerProcess() { StopGroup(pid); }
};

// vsftpd serving `root`: an anonymous server whose "pub" folder takes uploads. One instance
// speaks plain FTP and explicit FTPS, another implicit FTPS. Its folder holds the configuration,
// the log and the certificate.
struct Vsftpd : ServerProcess {
  std::string root;  // what the server shows as "/"
  std::string pub;   // root + "/pub", writable by the server
  std::string pin;
  // Makes dir/cert.pem and dir/key.pem and sets `pin`; a self-signed one for 127.0.0.1 when unset.
  std::function<bool(Vsftpd&)> certificate;

  // `base` must be a folder the server may enter (every folder above it searchable by others).
  bool Start(bool implicitTls, const std::string& base) {
    if (geteuid() != 0) return Fail("vsftpd runs only as root here");
    if (!Run("command -v vsftpd >/dev/null 2>&1")) return Fail("vsftpd is not installed");
    static int counter = 0;
    dir = base + "/vsftpd" + std::to_string(getpid()) + "." + std::to_string(++counter);
    root = dir + "/root";
    pub = root + "/pub";
    mkdir(dir.c_str(), 0755);
    mkdir(root.c_str(), 0755);
    mkdir(pub.c_str(), 0755);
    mkdir((dir + "/empty").c_str(), 0755);
    if (!Run("chown ftp:ftp '" + pub + "' && chmod 555 '" + root + "'")) return Fail("the ftp user is missing");
    if (!(certificate ? certificate(*this) : MakeCertificate(dir, pin)))
      return Fail("openssl could not make a certificate");
    std::mt19937 random(unsigned(getpid()) * 7919u + unsigned(counter));
    // vsftpd cannot pick its own port: the one chosen for it may be taken before it binds, so a
    // start that did not get its port tries another.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = FreePort();
      WriteConfiguration(implicitTls, PassivePortBase(random));
      if (Launch({"vsftpd", dir + "/vsftpd.conf"}, "vsftpd")) return true;
    }
    return false;
  }
  // The first of 201 passive ports, outside the kernel's ephemeral range: a data port inside it
  // may already be a client's own end of a connection (curl's, lftp's, ours), and EPSV then fails.
  static int PassivePortBase(std::mt19937& random) {
    int low = 32768, high = 60999;
    if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range) range >> low >> high;
    if (low - 201 > 10000) return 10000 + int(random() % unsigned(low - 201 - 10000));
    return high + 1 + int(random() % unsigned(std::max(1, 65535 - 201 - high)));
  }
  void WriteConfiguration(bool implicitTls, int pasv) const {
    std::ofstream conf(dir + "/vsftpd.conf");
    conf << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << port << "\nbackground=NO\n"
         << "anonymous_enable=YES\nanon_root=" << root << "\nno_anon_password=NO\n"
         << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
         << "anon_other_write_enable=YES\nanon_umask=022\nlocal_enable=NO\n"
         << "pasv_min_port=" << pasv << "\npasv_max_port=" << pasv + 200 << "\npasv_address=127.0.0.1\n"
         << "secure_chroot_dir=" << dir << "/empty\nseccomp_sandbox=NO\n"
         << "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_data_ssl=NO\nforce_anon_logins_ssl=NO\n"
         << "require_ssl_reuse=NO\nrsa_cert_file=" << dir << "/cert.pem\nrsa_private_key_file=" << dir
         << "/key.pem\n"
         << (implicitTls ? "implicit_ssl=YES\n" : "") << "vsftpd_log_file=" << dir << "/vsftpd.log\n"
         << "log_ftp_protocol=YES\nxferlog_enable=YES\n";
  }
  // The same server started again on its port (after its certificate files were replaced).
  bool Restart() {
    StopGroup(pid);
    return Launch({"vsftpd", dir + "/vsftpd.conf"}, "vsftpd");
  }
  // The commands the server received ("FTP command: ..." lines of its log), in order.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (auto& [session, cmd] : SessionCommands()) out.push_back(std::move(cmd));
    return out;
  }
  // The same apart by the connection that sent them (the server's process for it, "[pid N]"), in
  // the order of each connection's first command.
  std::vector<std::vector<std::string>> CommandsBySession() const {
    std::vector<std::vector<std::string>> out;
    std::map<std::string, size_t> index;
    for (auto& [session, cmd] : SessionCommands()) {
      const auto [at, fresh] = index.emplace(session, out.size());
      if (fresh) out.emplace_back();
      out[at->second].push_back(std::move(cmd));
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::string>> SessionCommands() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream log(QuorvexTest::ReadBytes(dir + "/vsftpd.log"));
    std::string line;
    while (std::getline(log, line)) {
      static const std::string kMark = "FTP command: Client \"127.0.0.1\", \"";
      const size_t at = line.find(kMark);
      if (at == std::string::npos) continue;
      std::string cmd = line.substr(at + kMark.size());
      if (!cmd.empty() && cmd.back() == '"') cmd.pop_back();
      const size_t pid = line.find("[pid ");
      const size_t end = pid == std::string::npos ? pid : line.find(']', pid);
      out.emplace_back(end == std::string::npos ? std::string() : line.substr(pid, end - pid), std::move(cmd));
    }
    return out;
  }
};

// The scripted peer (tests/filemanager/fixtures/ftp_peer.py) serving `root`.
struct ScriptedPeer : ServerProcess {
  std::string root;

  bool Start(const std::string& options, const std::string& base) {
    static int counter = 0;
    dir = base + "/peer" + std::to_string(++counter);
    root = dir + "/root";
    mkdir(dir.c_str(), 0755);
    mkdir(root.c_str(), 0755);
    if (!Run("command -v python3 >/dev/null 2>&1")) return Fail("python3 is not installed");
    port = 0;
    std::vector<std::string> args = {"python3", QUORVEX_SOURCE_DIR "/tests/filemanager/fixtures/ftp_peer.py",
                                     "--port", "0", "--port-file", dir + "/port", "--root", root, "--log",
                                     dir + "/commands.log"};
    std::istringstream extra(options);
    for (std::string word; extra >> word;) args.push_back(word);
    return Launch(args, "the scripted peer", dir + "/port");
  }
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    std::istringstream log(QuorvexTest::ReadBytes(dir + "/commands.log"));
    for (std::string line; std::getline(log, line);) out.push_back(line);
    return out;
  }
};

}  // namespace FtpTestServers
