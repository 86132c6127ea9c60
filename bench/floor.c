// The floor: the file-system work a run of the tool cannot avoid, and nothing else.
//
// Usage: floor PHP_DIR
//
// Makes PHP_DIR/cert, reads PHP_DIR/php.ini once, then writes its bytes as the tool does: the
// backup through php.ini.bak.velmora-new (fsync, rename that refuses to replace, fsync of the
// directory), and php.ini once through php.ini.velmora-new (fsync, rename over php.ini, fsync of
// the directory). Parsing and laying out the text is the tool's overhead, so the floor writes the
// bytes it read.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

static const char* directory;

static void Fail(const char* what, const char* path) {
  fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

static char* Join(const char* name) {
  char* path = malloc(strlen(directory) + strlen(name) + 2);
  if (path == NULL) Fail("cannot allocate for", name);
  sprintf(path, "%s/%s", directory, name);
  return path;
}

static char* ReadWhole(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) Fail("cannot open", path);
  char* bytes = malloc(info.st_size > 0 ? (size_t)info.st_size : 1);
  if (bytes == NULL) Fail("cannot allocate for", path);
  size_t done = 0;
  while (done < (size_t)info.st_size) {
    const ssize_t n = read(fd, bytes + done, (size_t)info.st_size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot read", path);
    done += (size_t)n;
  }
  close(fd);
  *size = done;
  return bytes;
}

// Writes a new file at `path` and forces its bytes to the disk.
static void WriteDurably(const char* path, const char* bytes, size_t size) {
  unlink(path);
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot create", path);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write", path);
    done += (size_t)n;
  }
  if (fsync(fd) != 0) Fail("cannot fsync", path);
  if (close(fd) != 0) Fail("cannot close", path);
}

static void SyncDirectory(void) {
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", directory);
  if (fsync(fd) != 0 && errno != EINVAL) Fail("cannot fsync", directory);
  close(fd);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor PHP_DIR\n");
    return 2;
  }
  directory = argv[1];
  char *cert = Join("cert"), *ini = Join("php.ini"), *backup = Join("php.ini.bak");
  char *backupTemporary = Join("php.ini.bak.velmora-new"), *temporary = Join("php.ini.velmora-new");

  if (mkdir(cert, 0777) != 0 && errno != EEXIST) Fail("cannot make", cert);
  size_t size;
  char* bytes = ReadWhole(ini, &size);

  WriteDurably(backupTemporary, bytes, size);
  if (syscall(SYS_renameat2, AT_FDCWD, backupTemporary, AT_FDCWD, backup, RENAME_NOREPLACE) != 0) {
    Fail("cannot rename to", backup);
  }
  SyncDirectory();

  WriteDurably(temporary, bytes, size);
  if (rename(temporary, ini) != 0) Fail("cannot rename to", ini);
  SyncDirectory();
  return 0;
}
