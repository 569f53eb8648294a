#!/usr/bin/env bash
# DAViCal for the tests, on 127.0.0.1 with everything in one folder of its own:
# a PostgreSQL cluster (run as the postgres user, reached through a socket in
# the folder), its database made by DAViCal's own script, and Apache with PHP
# serving DAViCal. The user "admin" has the password given.
#   davical.sh start DIR PORT PASSWORD   (DIR is made; returns once it answers)
#   davical.sh stop DIR
set -euo pipefail
what=$1 dir=$2
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
stop() {
  [ -f "$dir/apache.pid" ] && kill "$(cat "$dir/apache.pid")" 2>/dev/null || true
  [ -d "$dir/pg" ] && runuser -u postgres -- "$pgbin/pg_ctl" -D "$dir/pg" -m immediate stop >/dev/null 2>&1 || true
  for _ in $(seq 50); do [ -f "$dir/apache.pid" ] && kill -0 "$(cat "$dir/apache.pid")" 2>/dev/null || break; sleep 0.1; done
}
if [ "$what" = stop ]; then stop; exit 0; fi
port=$3 password=$4 pgport=$(( $3 + 1 ))
install -d -m 755 "$dir"
install -d -m 700 -o postgres "$dir/pg"
install -d -m 755 -o postgres "$dir/sock"
runuser -u postgres -- "$pgbin/initdb" -D "$dir/pg" -A trust -U postgres -E UTF8 >"$dir/initdb.log" 2>&1
runuser -u postgres -- "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pg/postgres.log" -w \
  -o "-k $dir/sock -p $pgport -c listen_addresses=''" start >/dev/null
export PGHOST="$dir/sock" PGPORT=$pgport PGUSER=postgres
/usr/share/davical/dba/create-database.sh davical "$password" >"$dir/create-database.log" 2>&1
php_module=$(ls /usr/lib/apache2/modules/libphp*.so | head -1)
cat >"$dir/apache.conf" <<CONF
ServerRoot /etc/apache2
ServerName 127.0.0.1
Listen 127.0.0.1:$port
PidFile $dir/apache.pid
ErrorLog $dir/apache-error.log
LogLevel warn
User www-data
Group www-data
LoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so
LoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so
LoadModule mime_module /usr/lib/apache2/modules/mod_mime.so
LoadModule dir_module /usr/lib/apache2/modules/mod_dir.so
LoadModule alias_module /usr/lib/apache2/modules/mod_alias.so
LoadModule php_module $php_module
TypesConfig /etc/mime.types
DocumentRoot /usr/share/davical/htdocs
DirectoryIndex index.php
Redirect 301 /.well-known/caldav /caldav.php/
<Directory /usr/share/davical/htdocs>
  Require all granted
  AllowOverride None
  php_value include_path ".:/usr/share/davical/inc:/usr/share/awl/inc"
</Directory>
<FilesMatch "\.php$">
  SetHandler application/x-httpd-php
</FilesMatch>
CONF
# libpq in Apache's PHP finds the cluster through these, as the script did.
PGUSER= env -u PGUSER PGHOST="$dir/sock" PGPORT=$pgport APACHE_RUN_DIR="$dir" /usr/sbin/apache2 -f "$dir/apache.conf" -k start
for _ in $(seq 100); do
  code=$(curl -s -o /dev/null -w '%{http_code}' -u "admin:$password" -X PROPFIND -H 'Depth: 0' \
         "http://127.0.0.1:$port/caldav.php/admin/" || true)
  [ "$code" = 207 ] && exit 0
  sleep 0.1
done
echo "DAViCal does not answer on 127.0.0.1:$port (last status $code); see $dir" >&2
exit 1
