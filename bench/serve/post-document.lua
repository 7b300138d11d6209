-- wrk: every request POSTs the document in DOCUMENT to /convert as multipart/form-data, small
-- pictures, and counts the answers by status.
local boundary = "tessaly-bench-boundary"
local file = assert(io.open(os.getenv("DOCUMENT"), "rb"))
local document = file:read("*a")
file:close()
wrk.method = "POST"
wrk.path = "/convert"
wrk.headers["Content-Type"] = "multipart/form-data; boundary=" .. boundary
wrk.body = "--" .. boundary .. "\r\n" ..
    "Content-Disposition: form-data; name=\"size\"\r\n\r\nsmall\r\n" ..
    "--" .. boundary .. "\r\n" ..
    "Content-Disposition: form-data; name=\"file\"; filename=\"bench.docx\"\r\n" ..
    "Content-Type: application/octet-stream\r\n\r\n" .. document .. "\r\n" ..
    "--" .. boundary .. "--\r\n"

local threads = {}
function setup(thread)
    table.insert(threads, thread)
end
function init()
    statuses = {}
end
function response(status)
    statuses[status] = (statuses[status] or 0) + 1
end
function done(summary, latency)
    local counts = {}
    for _, thread in ipairs(threads) do
        for status, n in pairs(thread:get("statuses")) do
            counts[status] = (counts[status] or 0) + n
        end
    end
    local parts = {}
    for status, n in pairs(counts) do
        table.insert(parts, status .. ":" .. n)
    end
    io.write(string.format("requests %d  per second %.2f  p50 %.0f ms  p99 %.0f ms  statuses %s\n",
        summary.requests, summary.requests / (summary.duration / 1e6),
        latency:percentile(50) / 1000, latency:percentile(99) / 1000, table.concat(parts, " ")))
end
