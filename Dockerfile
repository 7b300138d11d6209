# tessaly-convert in a container, for running shards on a cluster (see docs/scale-out.md).
#   docker build -t tessaly .
#   docker run --rm -v /data:/data tessaly --files-from /data/documents.txt -o /data/pictures
FROM debian:12

# The project's own set-up installs every package it needs (LibreOffice 25.2 from
# bookworm-backports, Qt, the fonts) and builds.
RUN apt-get update -q \
    && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
       ca-certificates debian-archive-keyring \
    && rm -rf /var/lib/apt/lists/*
COPY . /src/tessaly
WORKDIR /src/tessaly
RUN scripts/setup.sh build -DCMAKE_BUILD_TYPE=Release \
    && cmake --install build --prefix /usr/local \
    && rm -rf build /var/lib/apt/lists/*

# The office server keeps its private folders in TMPDIR; give it a fast one.
ENV TMPDIR=/tmp
WORKDIR /data
ENTRYPOINT ["tessaly-convert"]
CMD ["--help"]
