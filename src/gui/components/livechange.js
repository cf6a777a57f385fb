// Brings a live page to a new text of its source, in place: run in the
// program's own world of the page (its globals are not the page's), called as
//   (this function)("remember" | "change", text)
// "remember" notes the text just loaded; "change" parses the new text as the
// browser parses a page and changes the page's document where the source
// changed since the text noted, and only there. It answers "changed", or
// "load" when the text must be loaded whole: its scripts, style sheets or the
// head's other resources changed, its mode changed, or the document is no
// longer the one its source made where the change falls (the page's scripts
// rebuilt it).
(function (mode, text) {
    'use strict';
    const own = window.__tolvaneLive || (window.__tolvaneLive = {});
    const parse = (source) => new DOMParser().parseFromString(source, 'text/html');

    // What a change in place cannot bring: the scripts anywhere, and the
    // resources of the head.
    const resources = (doc) => {
        const parts = [];
        for (const element of doc.querySelectorAll('script, style, link, base, meta[http-equiv]'))
            parts.push(element.outerHTML);
        return parts.join('\u0000');
    };

    if (mode === 'remember') {
        own.source = parse(text);
        own.resources = resources(own.source);
        return 'changed';
    }

    const before = own.source;
    if (!before)
        return 'load';
    const after = parse(text);
    if (after.compatMode !== before.compatMode || resources(after) !== own.resources)
        return 'load';
    if (!before.body || !after.body || !document.body || after.body.localName !== 'body' ||
        document.body.localName !== 'body')
        return 'load';

    // Heads that differ in their title alone: the title is set; in anything
    // else the page is loaded.
    if (!before.head.isEqualNode(after.head)) {
        const untitled = (head) => {
            const copy = head.cloneNode(true);
            for (const title of copy.querySelectorAll('title'))
                title.remove();
            return copy;
        };
        if (!untitled(before.head).isEqualNode(untitled(after.head)))
            return 'load';
        document.title = after.title;
    }

    // The attributes the source changed, on the live element.
    const changeAttributes = (was, now, live) => {
        for (const attribute of Array.from(was.attributes)) {
            if (!now.hasAttributeNS(attribute.namespaceURI, attribute.localName))
                live.removeAttributeNS(attribute.namespaceURI, attribute.localName);
        }
        for (const attribute of Array.from(now.attributes)) {
            if (was.getAttributeNS(attribute.namespaceURI, attribute.localName) !== attribute.value)
                live.setAttributeNS(attribute.namespaceURI, attribute.name, attribute.value);
        }
    };

    // The live node that stands for a node of the source noted: the same kind
    // of node, with as many children of the same kinds.
    const matches = (source, live) => {
        if (!live || live.nodeType !== source.nodeType || live.nodeName !== source.nodeName)
            return false;
        const kids = source.childNodes;
        const liveKids = live.childNodes;
        if (kids.length !== liveKids.length)
            return false;
        for (let i = 0; i < kids.length; ++i) {
            if (kids[i].nodeType !== liveKids[i].nodeType ||
                kids[i].nodeName !== liveKids[i].nodeName)
                return false;
        }
        return true;
    };

    // Brings live, which stands for was, to now; false when it cannot.
    const change = (was, now, live) => {
        if (was.isEqualNode(now))
            return true;
        if (!matches(was, live))
            return false;
        if (was.nodeType !== Node.ELEMENT_NODE) {
            live.nodeValue = now.nodeValue;
            return true;
        }
        changeAttributes(was, now, live);
        const wasKids = was.childNodes;
        const nowKids = now.childNodes;
        // The children alike at both ends stay as they are.
        let first = 0;
        while (first < wasKids.length && first < nowKids.length &&
               wasKids[first].isEqualNode(nowKids[first]))
            ++first;
        let wasEnd = wasKids.length;
        let nowEnd = nowKids.length;
        while (wasEnd > first && nowEnd > first &&
               wasKids[wasEnd - 1].isEqualNode(nowKids[nowEnd - 1])) {
            --wasEnd;
            --nowEnd;
        }
        const liveKids = Array.from(live.childNodes);
        // As many children between as before: each brought to its new self.
        if (wasEnd - first === nowEnd - first) {
            for (let i = first; i < wasEnd; ++i) {
                const wasKid = wasKids[i];
                const nowKid = nowKids[i];
                if (wasKid.nodeType === nowKid.nodeType && wasKid.nodeName === nowKid.nodeName) {
                    if (!change(wasKid, nowKid, liveKids[i]))
                        return false;
                } else {
                    live.replaceChild(document.importNode(nowKid, true), liveKids[i]);
                }
            }
            return true;
        }
        // Otherwise the children between are put in place of the old ones.
        const next = liveKids[wasEnd] || null;
        for (let i = first; i < wasEnd; ++i)
            liveKids[i].remove();
        for (let i = first; i < nowEnd; ++i)
            live.insertBefore(document.importNode(nowKids[i], true), next);
        return true;
    };

    changeAttributes(before.documentElement, after.documentElement, document.documentElement);
    if (!change(before.body, after.body, document.body)) {
        own.source = null;
        return 'load';
    }
    own.source = after;
    return 'changed';
})
