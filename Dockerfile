# tessaly-convert and tessaly-serve in a container: shards of a batch on a cluster, or the HTTP
# service (docs/scale-out.md, docs/service.md).
#   docker build --build-arg VCS_REF="$(git rev-parse HEAD)" -t tessaly .
#   docker run --rm -v /data:/data tessaly --files-from /data/documents.txt -o /data/pictures
#   docker run --rm -p 3000:3000 --entrypoint /usr/bin/tini tessaly -- \
#       tessaly-serve --listen 0.0.0.0:3000
# Two stages: the build stage has the compilers and the development packages; the image itself
# holds only the programs of a batch and of the service (no window, no Qt Widgets), their data
# and the packages they run with, and runs them as the unprivileged user "tessaly" (uid 10001,
# group 0, so that a cluster may as well run it as any user of group 0) under tini.
# Nothing relies on a SHELL instruction (buildah's default OCI format drops it, and the image's
# /bin/sh, dash, has no pipefail): what pipes runs in a bash script with pipefail of its own.
# Mesa and LLVM (about 140 MiB) stay: Debian's Qt GUI library, which the drawing needs, depends
# on them (libqt6gui6 -> libglx0 -> libglx-mesa0 -> libgl1-mesa-dri -> libllvm15).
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
# Above the set-up's own preference for backports: this exact LibreOffice, or none.
RUN printf 'Package: src:libreoffice\nPin: version %s\nPin-Priority: 1001\n' \
        "$LIBREOFFICE_VERSION" >/etc/apt/preferences.d/tessaly-libreoffice-version
# The packages first, from the set-up script alone: a change to the source then rebuilds only
# the layers below, not the gigabyte of build packages.
COPY scripts/setup.sh /src/tessaly/scripts/setup.sh
RUN /src/tessaly/scripts/setup.sh --packages-only && apt-get clean && rm -rf /var/lib/apt/lists/*
COPY . /src/tessaly
WORKDIR /src/tessaly
# Only what is installed is built: no window, no tests, no benchmarks.
RUN TESSALY_BUILD_TARGETS="tessaly-convert tessaly-serve tessaly-office tessaly-convert-manual" \
        scripts/setup.sh build -DCMAKE_BUILD_TYPE=Release -DTESSALY_WINDOW=OFF \
    && DESTDIR=/staging cmake --install build --prefix /usr/local \
    && scripts/runtime-packages.sh /staging >/runtime-packages \
    && cat /runtime-packages

FROM ${DEBIAN_IMAGE}
ARG DEBIAN_IMAGE
ARG LIBREOFFICE_VERSION
COPY --from=build /etc/apt/sources.list.d/tessaly-bookworm-backports.sources /etc/apt/sources.list.d/
COPY --from=build /etc/apt/preferences.d/tessaly-* /etc/apt/preferences.d/
COPY --from=build /runtime-packages /tmp/runtime-packages
# No package cache and no package lists stay: nothing in the image reads them.
RUN apt-get update -q \
    && DEBIAN_FRONTEND=noninteractive xargs -a /tmp/runtime-packages \
       apt-get install -y -q --no-install-recommends tini \
    && apt-get clean \
    && rm -rf /var/lib/apt/lists/* /var/cache/apt/*.bin /tmp/runtime-packages \
    && useradd --uid 10001 --gid 0 --home-dir /nonexistent --no-create-home \
       --shell /usr/sbin/nologin tessaly
COPY --from=build /staging/ /

ARG VERSION=8.2
ARG VCS_REF=unknown
LABEL org.opencontainers.image.title="tessaly" \
      org.opencontainers.image.description="Word documents to pictures, one per page: tessaly-convert for batches, tessaly-serve over HTTP" \
      org.opencontainers.image.version="${VERSION}" \
      org.opencontainers.image.revision="${VCS_REF}" \
      org.opencontainers.image.source="https://example.com/tessaly.git" \
      org.opencontainers.image.base.name="docker.io/library/${DEBIAN_IMAGE}"

# The office server keeps its private folders in TMPDIR; give it a fast one.
ENV TMPDIR=/tmp
WORKDIR /data
# Numeric, so that a cluster can tell that it is not root (runAsNonRoot); group 0, as the
# clusters that choose the user themselves (OpenShift) run it.
USER 10001:0
# tini reaps what a crashed LibreOffice leaves behind and passes signals on: a stopped pod's
# SIGTERM ends the batch cleanly, and the service's finishes what runs.
ENTRYPOINT ["/usr/bin/tini", "--", "tessaly-convert"]
CMD ["--help"]
