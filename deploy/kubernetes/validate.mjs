// Checks every document of the Kubernetes manifests given against the Kubernetes schema
// (types and allowed values; kubernetes-models does not reject unknown fields).
//   npm install kubernetes-models@5 js-yaml@4 && node validate.mjs deploy/kubernetes/*.yaml
import fs from "node:fs";
import yaml from "js-yaml";

let failed = false;
for (const file of process.argv.slice(2)) {
    for (const manifest of yaml.loadAll(fs.readFileSync(file, "utf8"))) {
        if (!manifest) continue;
        const [group, version] = manifest.apiVersion.includes("/")
            ? manifest.apiVersion.split("/") : [null, manifest.apiVersion];
        const module = await import(`kubernetes-models/${group ? group + "/" : ""}${version}/${manifest.kind}`);
        try {
            new module[manifest.kind](manifest).validate();
            console.log(`${file}: ${manifest.kind} ${manifest.metadata.name}: valid`);
        } catch (error) {
            failed = true;
            console.log(`${file}: ${manifest.kind} ${manifest.metadata.name}: ${error.message}`);
        }
    }
}
process.exit(failed ? 1 : 0);
