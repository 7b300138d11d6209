# tessaly-convert in a container, for running shards on a cluster (see docs/scale-out.md).
#   docker build -t tessaly .
#   docker run --rm -v /data:/data tessaly --files-from /data/documents.txt -o /data/pictures
# Two stages: the build stage has the compilers and the development packages; the image itself
# holds only the three programs, their data and the packages they run with, and runs them as
# the unprivileged user "tessaly" (uid 10001) under tini.
#
# What is pinned, and how to move it on:
# - DEBIAN_IMAGE, the Debian 12 point release. For byte-identical bases pin its digest too:
#   `docker buildx imagetools inspect debian:12.12` shows it; write debian:12.12@sha256:...
#   Moving on: the newest 12.x tag from https://hub.docker.com/_/debian.
# - LIBREOFFICE_VERSION, LibreOffice from bookworm-backports, the same in both stages. Backports
#   keeps only its newest version, so when the build says the version is not found, take the
#   new one from `apt-cache policy libreoffice-writer` on a machine set up by scripts/setup.sh
#   (or https://packages.debian.org/bookworm-backports/libreoffice-writer), build, run the tests
#   and compare the pictures of a few documents before using it.
#   docker build --build-arg LIBREOFFICE_VERSION=4:25.2.x-y~bpo12+1 -t tessaly .
ARG DEBIAN_IMAGE=debian:12.12
ARG LIBREOFFICE_VERSION=4:25.2.3-2+deb13u5~bpo12+1

FROM ${DEBIAN_IMAGE} AS build
ARG LIBREOFFICE_VERSION
# A library that no package owns fails the build here, not the program in the image.
SHELL ["/bin/bash", "-e", "-o", "pipefail", "-c"]
# Above the set-up's own preference for backports: this exact LibreOffice, or none.
RUN printf 'Package: src:libreoffice\nPin: version %s\nPin-Priority: 1001\n' \
        "$LIBREOFFICE_VERSION" >/etc/apt/preferences.d/tessaly-libreoffice-version
COPY . /src/tessaly
WORKDIR /src/tessaly
# The project's own set-up installs every package it needs and builds; only what is installed
# is built, not the tests and benchmarks.
RUN TESSALY_BUILD_TARGETS="tessaly tessaly-convert tessaly-office tessaly-convert-manual" \
        scripts/setup.sh build -DCMAKE_BUILD_TYPE=Release \
    && DESTDIR=/staging cmake --install build --prefix /usr/local
# The runtime packages: those whose libraries the programs link, and those they load or read
# at run time (LibreOffice, Qt's platform plugins and translations, the fonts).
RUN { find /staging -type f -perm -u+x -exec ldd {} + | awk '$2 == "=>" && $3 ~ /^\// {print $3}' \
          | sort -u | while read -r lib; do \
              dpkg -S "$lib" 2>/dev/null || dpkg -S "${lib#/usr}" 2>/dev/null || dpkg -S "/usr$lib"; \
          done | grep -v '^diversion' | cut -d: -f1 | tr ', ' '\n\n'; \
      dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' \
          libreoffice-writer libreoffice-math qt6-qpa-plugins qt6-translations-l10n fontconfig \
          'fonts-*' \
          | awk '$1 == "ii" {print $2}'; \
    } | grep -v '^$' | sort -u >/runtime-packages; \
    cat /runtime-packages

FROM ${DEBIAN_IMAGE}
ARG LIBREOFFICE_VERSION
COPY --from=build /etc/apt/sources.list.d/tessaly-bookworm-backports.sources /etc/apt/sources.list.d/
COPY --from=build /etc/apt/preferences.d/tessaly-* /etc/apt/preferences.d/
COPY --from=build /runtime-packages /tmp/runtime-packages
RUN apt-get update -q \
    && DEBIAN_FRONTEND=noninteractive xargs -a /tmp/runtime-packages \
       apt-get install -y -q --no-install-recommends tini \
    && rm -rf /var/lib/apt/lists/* /tmp/runtime-packages \
    && useradd --uid 10001 --user-group --home-dir /nonexistent --no-create-home \
       --shell /usr/sbin/nologin tessaly
COPY --from=build /staging/ /

# The office server keeps its private folders in TMPDIR; give it a fast one.
ENV TMPDIR=/tmp
WORKDIR /data
# Numeric, so that a cluster can tell that it is not root (runAsNonRoot).
USER 10001:10001
# tini reaps what a crashed LibreOffice leaves behind and passes signals on: a stopped pod's
# SIGTERM ends the batch cleanly.
ENTRYPOINT ["/usr/bin/tini", "--", "tessaly-convert"]
CMD ["--help"]
