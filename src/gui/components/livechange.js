// Brings a live page to new texts of its source, in place: run in the
// program's own world of the page (its globals are not the page's). Called as
//   (this function)(text)
// once the text is loaded, it notes the text and leaves in the page the
// function that takes each edit after:
//   window.__tolvaneLive.edit(start, removed, inserted)
// replaces `removed` characters at `start` of the text noted by `inserted`,
// parses the new text as the browser parses a page and changes the page's
// document where the source changed, and only there. It answers "changed", or
// "load" when the text must be loaded whole: its scripts, style sheets or the
// head's other resources changed, its mode changed, or the document is no
// longer the one its source made where the change falls (the page's scripts
// rebuilt it).
(function (loaded) {
    'use strict';
    const own = (window.__tolvaneLive = {});
    const parse = (source) => new DOMParser().parseFromString(source, 'text/html');

    // What a change in place cannot bring: the scripts anywhere, and the
    // resources of the head.
    const resources = (doc) => {
        const parts = [];
        for (const element of doc.querySelectorAll('script, style, link, base, meta[http-equiv]'))
            parts.push(element.outerHTML);
        return parts.join('\u0000');
    };

    const bringTo = (text) => {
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

        // Elements with a state of their own (what was typed into a field, an open
        // <details>, a playing medium, a loaded image or frame) are moved where the
        // new source has them unchanged, never copied: a change around them (a tag
        // being typed, which the parser may close anywhere) leaves them as they are.
        const stateful = 'input, textarea, select, details, dialog, video, audio, img, picture, ' +
                         'iframe, canvas, object, embed';
        const kept = [];
        const keep = (source, live) => {
            if (source.nodeType !== Node.ELEMENT_NODE || !live || live.nodeName !== source.nodeName)
                return;
            if (source.matches(stateful)) {
                kept.push({source, live, key: source.outerHTML});
                return;
            }
            if (!matches(source, live))
                return;
            for (let i = 0; i < source.childNodes.length; ++i)
                keep(source.childNodes[i], live.childNodes[i]);
        };
        // The live element kept for an element of the new source: one whose source
        // was the same, or else the first of its kind with the same id, brought to
        // the new source.
        const takeKept = (source) => {
            const key = source.outerHTML;
            let at = kept.findIndex((entry) => entry.key === key);
            if (at < 0) {
                at = kept.findIndex((entry) => entry.source.nodeName === source.nodeName &&
                                               entry.source.id === source.id);
                if (at < 0 || !change(kept[at].source, source, kept[at].live))
                    return null;
            }
            return kept.splice(at, 1)[0].live;
        };
        // The node of the new source as it goes into the page: a copy, with the
        // elements of a state of their own that were kept moved in.
        const bring = (source) => {
            if (source.nodeType === Node.ELEMENT_NODE && source.matches(stateful)) {
                const live = takeKept(source);
                if (live)
                    return live;
            }
            const copy = document.importNode(source, true);
            if (copy.nodeType !== Node.ELEMENT_NODE || !kept.length)
                return copy;
            const sources = source.querySelectorAll(stateful);
            const copies = copy.querySelectorAll(stateful);
            for (let i = 0; i < sources.length; ++i) {
                // One inside an element already moved in came with it.
                if (!copy.contains(copies[i]))
                    continue;
                const live = takeKept(sources[i]);
                if (live)
                    copies[i].replaceWith(live);
            }
            return copy;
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
                        keep(wasKid, liveKids[i]);
                        const next = liveKids[i].nextSibling;
                        liveKids[i].remove();
                        live.insertBefore(bring(nowKid), next);
                    }
                }
                return true;
            }
            // Otherwise the children between are put in place of the old ones.
            const next = liveKids[wasEnd] || null;
            for (let i = first; i < wasEnd; ++i) {
                keep(wasKids[i], liveKids[i]);
                liveKids[i].remove();
            }
            for (let i = first; i < nowEnd; ++i)
                live.insertBefore(bring(nowKids[i]), next);
            return true;
        };

        // The element the page's focus was in keeps it, where it was moved.
        const focused = document.activeElement;
        changeAttributes(before.documentElement, after.documentElement, document.documentElement);
        if (!change(before.body, after.body, document.body)) {
            own.source = null;
            return 'load';
        }
        own.source = after;
        if (focused && focused !== document.activeElement && focused.isConnected)
            focused.focus({preventScroll: true});
        return 'changed';
    };

    // Plain text typed into the text of an element (no markup, no character
    // reference, outside tables and raw text) changes that text alone, which a
    // parse of the whole new text would find changed: the text node that holds
    // the stretch between the markup around the edit is found, the only one, in
    // the source noted and in the page, and both are changed without a parse.
    const plain = /^[^<>&\r\0]*$/;
    const changeText = (start, removed, inserted) => {
        const old = own.text;
        if (!plain.test(inserted) || !plain.test(old.slice(start, start + removed)))
            return false;
        const before = Math.max(old.lastIndexOf('<', start - 1), old.lastIndexOf('>', start - 1));
        if (before < 0 || old[before] !== '>')
            return false;
        const markup = /[<>]/g;
        markup.lastIndex = start + removed;
        const found = markup.exec(old);
        const after = found ? found.index : -1;
        if (after < 0 || old[after] !== '<')
            return false;
        const stretch = old.slice(before + 1, after);
        if (!stretch.trim() || stretch.includes('&') || stretch.includes('\r'))
            return false;
        const holder = (doc) => {
            if (!doc.body)
                return null;
            const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
            let found = null;
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                const at = node.data.indexOf(stretch);
                if (at < 0)
                    continue;
                if (found || node.data.indexOf(stretch, at + 1) >= 0)
                    return null;
                found = {node, at};
            }
            if (!found || found.node.parentElement.closest(
                              'table, select, template, script, style, textarea, title, ' +
                              'noscript, noembed, noframes, xmp, iframe, plaintext, pre'))
                return null;
            return found;
        };
        const source = holder(own.source);
        const live = source && holder(document);
        if (!live)
            return false;
        const offset = start - (before + 1);
        const edit = (found) => {
            const data = found.node.data;
            const at = found.at + offset;
            found.node.data =
                [data.slice(0, at), inserted, data.slice(at + removed)].join('');
        };
        edit(source);
        edit(live);
        return true;
    };

    own.edit = (start, removed, inserted) => {
        // Joined into a string of its own: a sum of slices would hold on to every
        // text before it, and the page's memory would grow with each key.
        const text = [own.text.slice(0, start), inserted, own.text.slice(start + removed)].join('');
        const answer = changeText(start, removed, inserted) ? 'changed' : bringTo(text);
        own.text = answer === 'changed' ? text : '';
        return answer;
    };
    own.source = parse(loaded);
    own.resources = resources(own.source);
    own.text = loaded;
    return 'changed';
})
